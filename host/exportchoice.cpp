/*
 * Matches file extensions and filter names against a filter collection and turns the mismatches
 * into usage errors, warnings or help text. Without a named filter, the output path is first
 * narrowed to the filters that list its extension, then one of these is picked by asking both
 * sides what they can export. The pair of import and export filter is checked afterwards, since
 * the pick may still be one that refuses the source. Errors and help share the same wording
 * helpers, so both describe a refusal alike. Nothing here opens a document or keeps state: the
 * answers come from the filters and the path text.
 */
#include "exportchoice.h"

#include "commands.h"

#include <korv/array.h>
#include <korv/filesystem.h>

#include <algorithm>

namespace Host
{
namespace
{
// Puts a dot before each extension as the filter gives it. Callers rely on that dot: substr(1)
// takes it off again before comparing and stays in range even for an empty extension.
std::vector<std::string> Extensions(const Quillex::IFormatFilter& filter)
{
    Korv::CArray<Korv::CUnicodeString> extensions;
    filter.GetExtensions(extensions);
    std::vector<std::string> out;
    for (int i = 0; i < extensions.Count(); ++i)
        out.push_back("." + extensions[i].ToUtf8());
    return out;
}

// "a, b or c"
std::string Joined(const std::vector<std::string>& items, const char* last)
{
    std::string out;
    for (size_t i = 0; i < items.size(); ++i)
    {
        // The separator goes in front of an item, so a single item gets none and two items get
        // only `last`: "a or b".
        if (i)
            out += i + 1 == items.size() ? last : ", ";
        out += items[i];
    }
    return out;
}

// "PptxFilter (.pptx, .ppsx)"
std::string Described(const Quillex::IFormatFilter& filter)
{
    return filter.GetName().ToUtf8() + " (" + Joined(Extensions(filter), ", ") + ")";
}

// The vector holds plain pointers and does not keep the filters alive.
std::vector<const Quillex::ITextFormatFilter*> All(const Quillex::ITextFormatFilterCollection& filters)
{
    std::vector<const Quillex::ITextFormatFilter*> all;
    for (int i = 0; i < filters.GetCount(); ++i)
        all.push_back(filters.GetFilter(i));
    return all;
}

// The filters whose documents the export filter writes, and those it refuses.
struct CSources
{
    std::vector<std::string> accepted, refused;
};

CSources SourcesOf(const Quillex::ITextFormatFilterCollection& filters, const Quillex::ITextFormatFilter& exportFilter)
{
    CSources sources;
    // The conditional yields one of the two vectors by reference, so each filter lands in exactly
    // one list, the export filter itself included.
    for (const Quillex::ITextFormatFilter* filter : All(filters))
        (exportFilter.CanExportDocumentFrom(filter->GetName()) ? sources.accepted : sources.refused)
            .push_back(Described(*filter));
    return sources;
}

// "can only be written from a document read by A or B", or, where that list is the longer one,
// "cannot be written from a document read by C".
std::string Condition(const CSources& sources)
{
    // A tie goes to the accepted list: two accepted and two refused gives "can only be written
    // from".
    if (sources.accepted.size() <= sources.refused.size())
        return "can only be written from a document read by " + Joined(sources.accepted, " or ");
    return "cannot be written from a document read by " + Joined(sources.refused, " or ");
}
} // namespace

Korv::CUnicodeString ExtensionOf(const Korv::CUnicodeString& path)
{
    Korv::CUnicodeString extension = Korv::FileSystem::GetExt(path);
    // Takes off one leading dot if there is one, since messages and comparisons here add or expect
    // their own.
    return extension.StartsWith(u".") ? extension.Mid(1) : extension;
}

std::vector<Quillex::ITextFormatFilter*> FiltersForOutput(const Quillex::ITextFormatFilterCollection& filters,
                                                          const std::string& out)
{
    const Korv::CUnicodeString extension = ExtensionOf(Korv::CUnicodeString::FromUtf8(out));
    std::vector<Quillex::ITextFormatFilter*> found;
    std::vector<std::string> known;
    for (int i = 0; i < filters.GetCount(); ++i)
    {
        Quillex::ITextFormatFilter* filter = filters.GetFilter(i);
        for (const std::string& listed : Extensions(*filter))
        {
            // An extension that several filters list, such as .xml, is named once in the error.
            if (std::find(known.begin(), known.end(), listed) == known.end())
                known.push_back(listed);
            // Letter case is ignored, so OUT.PPTX finds a filter listing .pptx. The search in
            // `found` keeps a filter from entering twice when two of its extensions match.
            if (!extension.IsEmpty() && Korv::CUnicodeString::FromUtf8(listed.substr(1)).CmpNoCase(extension) == 0 &&
                std::find(found.begin(), found.end(), filter) == found.end())
                found.push_back(filter);
        }
    }
    if (found.empty())
        throw CUsageError((extension.IsEmpty() ? "the output '" + out + "' has no extension"
                                               : "the output's extension '." + extension.ToUtf8() + "' is not known") +
                          "; the known extensions are " + Joined(known, ", ") + " (or name the filter with --to)");
    return found;
}

Quillex::ITextFormatFilter& ChooseByKind(const std::vector<Quillex::ITextFormatFilter*>& candidates,
                                         const Quillex::ITextFormatFilter& importFilter)
{
    const Korv::CUnicodeString source = importFilter.GetName();
    // A match in both directions marks the source's own kind, so it is looked for among all
    // candidates before a one-way match is accepted.
    for (Quillex::ITextFormatFilter* candidate : candidates)
        if (candidate->CanExportDocumentFrom(source) && importFilter.CanExportDocumentFrom(candidate->GetName()))
            return *candidate;
    for (Quillex::ITextFormatFilter* candidate : candidates)
        if (candidate->CanExportDocumentFrom(source))
            return *candidate;
    // Reached when no candidate writes this source. RequireWritableFrom then refuses the pair with
    // both names. The list must not be empty, which FiltersForOutput ensures by throwing.
    return *candidates.front();
}

void RequireWritableFrom(const Quillex::ITextFormatFilterCollection& filters, const Quillex::ITextFormatFilter& exportFilter,
                         const Quillex::ITextFormatFilter& importFilter, const std::string& in, const std::string& out)
{
    if (exportFilter.CanExportDocumentFrom(importFilter.GetName()))
        return;
    // OUT's own extension where the filter lists it, else the filter's (OUT "-" or another name).
    const std::vector<std::string> listed = Extensions(exportFilter);
    std::string extension = "." + ExtensionOf(Korv::CUnicodeString::FromUtf8(out)).ToUtf8();
    const auto same = [&](const std::string& e) {
        return Korv::CUnicodeString::FromUtf8(e).CmpNoCase(Korv::CUnicodeString::FromUtf8(extension)) == 0;
    };
    // An OUT without extension leaves just "." here, which gives way to the filter's first
    // extension, say .pptx. A match keeps the user's own spelling.
    if (std::none_of(listed.begin(), listed.end(), same))
        extension = listed.empty() ? std::string() : listed.front();
    throw CUsageError("cannot write " + out + " from " + in + ": a " + extension + " (" +
                      exportFilter.GetName().ToUtf8() + ") " + Condition(SourcesOf(filters, exportFilter)) + ", and " +
                      in + " is read by " + importFilter.GetName().ToUtf8());
}

std::string ExtensionWarning(const Quillex::IFormatFilter& exportFilter, const std::string& out)
{
    const Korv::CUnicodeString extension = ExtensionOf(Korv::CUnicodeString::FromUtf8(out));
    const std::vector<std::string> listed = Extensions(exportFilter);
    // One match is enough for no warning; an OUT without extension matches nothing and falls
    // through to the text below.
    for (const std::string& e : listed)
        if (!extension.IsEmpty() && Korv::CUnicodeString::FromUtf8(e.substr(1)).CmpNoCase(extension) == 0)
            return {};
    return (extension.IsEmpty() ? "OUT '" + out + "' has no extension"
                                : "OUT's extension '." + extension.ToUtf8() + "' is not one of " +
                                      exportFilter.GetName().ToUtf8() + "'s (" + Joined(listed, ", ") + ")") +
           ": " + out + " holds what " + exportFilter.GetName().ToUtf8() + " writes";
}

std::string WritableFromHelp(const Quillex::ITextFormatFilterCollection& filters,
                             const std::vector<const Quillex::ITextFormatFilter*>& alternatives)
{
    std::vector<const Quillex::ITextFormatFilter*> every = All(filters);
    // The alternatives count only for the list of text writers; the refused pairs below are worked
    // out from the collection alone.
    every.insert(every.end(), alternatives.begin(), alternatives.end());
    std::vector<std::string> text;
    for (const Quillex::ITextFormatFilter* filter : every)
        if (filter->WritesText())
            text.push_back(filter->GetName().ToUtf8());
    std::string help = "The filters that write text (for OUT '-' with --to):\n  " + Joined(text, ", ") +
                       ".\nThe pairs refused with status 2 before IN is read:\n";
    for (const Quillex::ITextFormatFilter* filter : All(filters))
    {
        const CSources sources = SourcesOf(filters, *filter);
        // A filter that refuses no source gets no line.
        if (!sources.refused.empty())
            help += "  a " + Joined(Extensions(*filter), " or ") + " (" + filter->GetName().ToUtf8() + ") " +
                    Condition(sources) + "\n";
    }
    return help;
}
} // namespace Host
