/*
 * Sorts an entry name by the first rule it breaks, and turns that verdict into a short reason for
 * error texts. The tests run in a fixed order, so a name that breaks several rules reports the
 * earliest: "/../x" is absolute, not parent. Extraction relies on a verdict of none before it
 * splits a name.
 */
#include <packwell/entryname.h>

namespace Zlib
{
TEntryNameProblem CheckEntryName(const Korv::CUnicodeString& name)
{
    const int n = name.Length();
    if (n == 0)
        return TEntryNameProblem::empty;
    if (name.Find(u'\0') >= 0)
        return TEntryNameProblem::nul;
    if (name.Find(u'\\') >= 0)
        return TEntryNameProblem::backslash;
    if (name[0] == u'/')
        return TEntryNameProblem::absolute;
    if (n >= 2 && name[1] == u':' &&
        ((name[0] >= u'A' && name[0] <= u'Z') || (name[0] >= u'a' && name[0] <= u'z')))
        return TEntryNameProblem::drive;
    bool hasSegment = false;
    // A final empty segment after a trailing slash is harmless. In "a/.." the second pass has
    // start 2 and end 4, hence parent. "./" yields no real segment and counts as empty.
    for (int start = 0; start <= n;)
    {
        int end = name.Find(u'/', start);
        if (end < 0)
            end = n;
        const int length = end - start;
        if (length == 2 && name[start] == u'.' && name[start + 1] == u'.')
            return TEntryNameProblem::parent;
        if (length > 0 && !(length == 1 && name[start] == u'.'))
            hasSegment = true;
        start = end + 1;
    }
    return hasSegment ? TEntryNameProblem::none : TEntryNameProblem::empty;
}

const char16_t* DescribeEntryNameProblem(TEntryNameProblem problem)
{
    switch (problem)
    {
    case TEntryNameProblem::none:
        return u"";
    case TEntryNameProblem::empty:
        return u"empty entry name";
    case TEntryNameProblem::absolute:
        return u"absolute entry name";
    case TEntryNameProblem::parent:
        return u"entry name climbs out of its folder";
    case TEntryNameProblem::backslash:
        return u"backslash in entry name";
    case TEntryNameProblem::drive:
        return u"drive letter in entry name";
    case TEntryNameProblem::nul:
        return u"NUL in entry name";
    }
    return u"bad entry name";
}
} // namespace Zlib
