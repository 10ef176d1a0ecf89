// Lists and list items. Numbering, bullets and levels are not modelled here: importers keep them
// in styles, formats and attributes. A list fires no notification of its own.
#pragma once

#include <text/api.h>
#include <text/block.h>

namespace Text
{
inline constexpr const char16_t* listClassName = u"ZVK.Text.List";
inline constexpr const char16_t* listItemClassName = u"ZVK.Text.ListItem";

class TEXT_API IList : public virtual IBlock
{
};

class TEXT_API IListItem : public virtual IBlock
{
};

class TEXT_API IListNotification
{
protected:
    ~IListNotification() = default;
};
} // namespace Text
