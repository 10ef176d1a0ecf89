// A replaced operator new that fails on request, so that tests can prove what out-of-memory does:
// it propagates as the memory exception, leaks nothing (LeakSanitizer checks at exit) and leaves
// no half-written state. Only programs that link quillex_failingallocator have it.
#pragma once

#include <functional>

namespace TestSupport
{
// From now on, the allocation after `allowed` more succeed fails, and so does every later one
// until DisarmAllocationFailure.
void FailAllocationAfter(long allowed);
void DisarmAllocationFailure();
// Whether an allocation failed since the last FailAllocationAfter.
bool AllocationFailed();

// Runs attempt with the first, the second, … allocation failing until it completes without a
// failure, and answers how many runs failed. A failing run must end in Korv::CMemoryException;
// afterFailure then checks what the failed run left behind. Anything else is a test failure: a
// run that swallows the failure and completes, or another exception.
int RunWithEachAllocationFailing(const std::function<void()>& attempt,
                                 const std::function<void()>& afterFailure = {});
} // namespace TestSupport
