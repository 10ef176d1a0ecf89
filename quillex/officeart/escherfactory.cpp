/*
 * Chooses the class of each record from the type in its header; the constructor it calls then
 * reads the body from the archive, which must stand just after that header. Containers are given
 * this same factory, so their children come back through the same switch.
 */
#include "officeart/escherfactory.h"

#include "officeart/blipstore.h"
#include "officeart/drawingrecords.h"
#include "officeart/propertytable.h"

namespace Quillex
{
namespace
{
constexpr int recordTypeDropped = 0x0001;
} // namespace

CEscherFactory& CEscherFactory::Get()
{
    static CEscherFactory factory;
    return factory;
}

std::unique_ptr<CRecord> CEscherFactory::CreateRecord(const CRecordHeader& header, Korv::CArchive& ar)
{
    switch (header.GetType())
    {
    // The body must be skipped before null is returned, or the caller would take its bytes for the
    // next header. The length is checked here because no record constructor runs for this type.
    case recordTypeDropped:
        CheckRecordLength(header, ar);
        ar.Skip(header.length);
        return nullptr;
    case recordTypeFDGG:
        return std::make_unique<COfficeArtFDGGBlock>(header, ar);
    case recordTypeFBSE:
        return std::make_unique<COfficeArtFBSE>(header, ar);
    case recordTypeFDG:
        return std::make_unique<COfficeArtFDG>(header, ar);
    case recordTypeFSPGR:
        return std::make_unique<COfficeArtFSPGR>(header, ar);
    case recordTypeFSP:
        return std::make_unique<COfficeArtFSP>(header, ar);
    case recordTypeFOPT:
        // A 0xF00B record of any other version becomes an atom below, even with the container
        // version 0xF.
        if (header.GetVersion() == propertyTableVersion)
            return std::make_unique<COfficeArtFOPT>(header, ar);
        break;
    case recordTypeChildAnchor:
        return std::make_unique<COfficeArtChildAnchor>(header, ar);
    default:
        if (header.IsContainer())
            return std::make_unique<CContainerRecord>(header, ar, this);
        break;
    }
    return std::make_unique<CAtomRecord>(header, ar);
}
} // namespace Quillex
