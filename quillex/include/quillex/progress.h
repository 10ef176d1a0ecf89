// The caller's progress and cancel callback of every conversion. It is not reference counted and
// never owned by the library; only ReportProgress is ever called.
#pragma once

#include <quillex/api.h>

class QUILLEX_API IProgressCallback
{
public:
    virtual ~IProgressCallback() = default;
    virtual void OnNotifyA(int value) = 0;
    virtual void OnNotifyB(int value) = 0;
    // percent in 0 to 100; false asks the conversion to stop (it then raises the user exception).
    virtual bool ReportProgress(int percent) = 0;
    virtual void OnNotifyC(int value) = 0;
};
