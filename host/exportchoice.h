// Which filter writes OUT, and the refusals that are known before IN is read: an extension no
// filter takes, a filter that writes only documents of its own kind, a binary or package filter
// asked to write to standard output. Each refusal is a usage error (exit status 2).
#pragma once

#include <quillex/filters.h>

#include <korv/string.h>

#include <string>
#include <vector>

namespace Host
{
// The path's extension without its dot; empty when it has none.
Korv::CUnicodeString ExtensionOf(const Korv::CUnicodeString& path);

// The filters, in collection order, that list OUT's extension; a usage error naming the known
// extensions when there is none.
std::vector<Quillex::ITextFormatFilter*> FiltersForOutput(const Quillex::ITextFormatFilterCollection& filters,
                                                          const std::string& out);

// Of the filters that take OUT's extension, the one of the source's kind: one that writes what the
// import filter read and whose documents the import filter could write as well (PptxXmlFilter for
// a presentation read by PptxFilter); else the first that can write the document; else the first.
Quillex::ITextFormatFilter& ChooseByKind(const std::vector<Quillex::ITextFormatFilter*>& candidates,
                                         const Quillex::ITextFormatFilter& importFilter);

// A usage error, naming both filters, when the export filter cannot write what the import filter
// read.
void RequireWritableFrom(const Quillex::ITextFormatFilterCollection& filters, const Quillex::ITextFormatFilter& exportFilter,
                         const Quillex::ITextFormatFilter& importFilter, const std::string& in, const std::string& out);

// Empty when OUT's extension is one of the filter's; else the warning that OUT will hold what the
// filter writes all the same (a --to filter that does not take OUT's extension).
std::string ExtensionWarning(const Quillex::IFormatFilter& exportFilter, const std::string& out);

// The lines of `convert --help` on the filters that write text and on those that write only some
// sources, as the filters answer; the alternatives are filters that may take a collection's place.
std::string WritableFromHelp(const Quillex::ITextFormatFilterCollection& filters,
                             const std::vector<const Quillex::ITextFormatFilter*>& alternatives);
} // namespace Host
