#include "drawingml/dmlmodule.h"

#include "drawingml/dmlfield.h"

namespace OXml
{
namespace
{
const Korv::CStaticInitializer steps[] = {
    {"ZVK.Qlx.DML.DrawingMLField", &RegisterDmlFieldClass, &UnregisterDmlFieldClass},
};
} // namespace

const Quillex::CFormatModule drawingMLModule{"drawingml", steps};
} // namespace OXml
