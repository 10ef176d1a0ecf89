// Loads strings, counts, containers and objects from arbitrary bytes through the archive reader.
// A few classes are registered so that the bytes can name them: a node that nests, one that holds
// containers, and one without an archive form, which loading must refuse.
#include "hostileinput.h"

#include <korv/archive.h>

namespace
{
class CFuzzNode : public Korv::IObject
{
public:
    void Serialize(Korv::CArchive& ar) override
    {
        ar.SerializeVersion(2);
        ar.Transfer(m_number).Transfer(m_text);
        ar.SerializeObject(m_child);
    }

private:
    std::int32_t m_number = 0;
    Korv::CUnicodeString m_text;
    Korv::CPtr<CFuzzNode> m_child;
};

class CFuzzContainers : public Korv::IObject
{
public:
    void Serialize(Korv::CArchive& ar) override
    {
        ar.SerializeVersion(1);
        ar.Transfer(m_bytes).Transfer(m_numbers).Transfer(m_map).Transfer(m_set);
        ar.SerializeObject(m_node);
    }

private:
    Korv::CString m_bytes;
    Korv::CArray<std::int32_t> m_numbers;
    Korv::CHashMap<Korv::CUnicodeString, std::int32_t> m_map;
    Korv::CUnicodeSet m_set;
    Korv::CPtr<CFuzzNode> m_node;
};

class CFuzzNoArchiveForm : public Korv::IObject
{
};

const bool registered = []
{
    Korv::RegisterClass<CFuzzNode>(u"Fuzz.Node");
    Korv::RegisterClass<CFuzzContainers>(u"Fuzz.Containers");
    Korv::RegisterClass<CFuzzNoArchiveForm>(u"Fuzz.NoArchiveForm");
    return true;
}();
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Korv::CMemoryFile file;
    file.SetFileName(u"fuzz.bin");
    file.Attach(data, static_cast<int>(size));
    FuzzSupport::RunOnHostileInput({&Korv::ERR_BAD_ARCHIVE},
                                   [&]
                                   {
                                       Korv::CArchive ar(&file, Korv::CArchive::load);
                                       Korv::CUnicodeString s;
                                       Korv::CString bytes;
                                       ar >> s >> bytes;
                                       ar.SerializeVersion(3);
                                       int n = ar.ReadCount(4);
                                       for (int i = 0; i < n; ++i)
                                           ar.ReadSmallValue();
                                       ar.ReadObject();
                                       ar.ReadObject<CFuzzContainers>();
                                   });
    return 0;
}
