/*
 * Reads typed values from attribute lists and keeps one kind of list in memory. The typed getters
 * all go through FindAttribute, which the concrete list supplies, and then parse the text. The
 * list itself is three arrays of equal length, for local names, namespace indexes and values, so
 * an attribute is one position in all three. Qualified names are split through the namespaces map
 * first, so lookups by name need a map.
 */
#include <xmltools/xmlattributes.h>
#include <xmltools/xmlcommonimpl.h>

#include <korv/base.h>

// ---- CXMLAttributesBase

Korv::CUnicodeString CXMLAttributesBase::GetRequiredValue(const Korv::CUnicodeString& qualifiedName) const
{
    Korv::CUnicodeString value;
    if (!FindAttribute(qualifiedName, value))
        ThrowXmlError();
    return value;
}

// An attribute that is present but empty gives the empty text, not the default.
Korv::CUnicodeString CXMLAttributesBase::GetValueOrDefault(const Korv::CUnicodeString& qualifiedName,
                                                           const Korv::CUnicodeString& defaultValue) const
{
    Korv::CUnicodeString value;
    return FindAttribute(qualifiedName, value) ? value : defaultValue;
}

// A missing attribute and one that is not a decimal int end in the same XML error.
int CXMLAttributesBase::GetRequiredIntAttribute(const Korv::CUnicodeString& qualifiedName) const
{
    int value = 0;
    if (!GetRequiredValue(qualifiedName).Value(value, 10))
        ThrowXmlError();
    return value;
}

long long CXMLAttributesBase::GetRequiredInt64Attribute(const Korv::CUnicodeString& qualifiedName) const
{
    long long value = 0;
    if (!GetRequiredValue(qualifiedName).Value(value, 10))
        ThrowXmlError();
    return value;
}

// False means either missing or not a number, and callers cannot tell which.
bool CXMLAttributesBase::FindIntAttribute(const Korv::CUnicodeString& qualifiedName, int& value) const
{
    Korv::CUnicodeString text;
    return FindAttribute(qualifiedName, text) && text.Value(value, 10);
}

int CXMLAttributesBase::GetIntAttribute(const Korv::CUnicodeString& qualifiedName, int defaultValue) const
{
    int value = defaultValue;
    // The default is named again so that the result does not depend on what a failed parse leaves
    // in value.
    return FindIntAttribute(qualifiedName, value) ? value : defaultValue;
}

bool CXMLAttributesBase::GetBoolAttribute(const Korv::CUnicodeString& qualifiedName, bool defaultValue) const
{
    Korv::CUnicodeString text;
    bool value = defaultValue;
    if (FindAttribute(qualifiedName, text) && ParseXmlBool(text, value))
        return value;
    return defaultValue;
}

// A null pointer arrives at the other overload as an empty string, because MakeString maps null to
// that.
void CXMLAttributesBase::SetAttribute(const Korv::CUnicodeString& qualifiedName, const char16_t* value)
{
    SetAttribute(qualifiedName, MakeString(value, -1));
}

// ---- CXMLAttributes

CXMLAttributes::CXMLAttributes(const CXMLNamespacesMap* map) : m_map(map) {}

// The map is null only until the assignment takes over the other list's map, which must not be
// null.
CXMLAttributes::CXMLAttributes(const CXMLAttributes& other) : CXMLAttributesBase(other), m_map(nullptr)
{
    *this = other;
}

CXMLAttributes& CXMLAttributes::operator=(const CXMLAttributes& other)
{
    KORV_ASSERT(other.m_map);
    if (this != &other)
    {
        m_map = other.m_map;
        m_localNames = other.m_localNames;
        m_uriIndexes = other.m_uriIndexes;
        m_values = other.m_values;
        m_uris = other.m_uris;
    }
    return *this;
}

// Appends without looking for an equal name. A name added twice stays twice, and lookups find the
// first; SetAttribute is the way to replace.
void CXMLAttributes::AddAttribute(const Korv::CUnicodeString& uri, const Korv::CUnicodeString& localName,
                                  const Korv::CUnicodeString& value)
{
    const int uriIndex = UriIndexOf(uri);
    m_localNames.Add(localName);
    m_uriIndexes.Add(uriIndex);
    m_values.Add(value);
}

void CXMLAttributes::AddAttribute(const Korv::CUnicodeString& uri, Korv::CUnicodeString&& localName,
                                  Korv::CUnicodeString&& value)
{
    const int uriIndex = UriIndexOf(uri);
    m_localNames.Add(std::move(localName));
    m_uriIndexes.Add(uriIndex);
    m_values.Add(std::move(value));
}

// Keeps this list's own map, unlike assignment, which takes the other list's.
void CXMLAttributes::CopyFrom(const CXMLAttributesBase& source)
{
    if (&source == this)
        return;
    // The indexes into the map's namespaces hold only between lists of one map.
    if (const auto* list = dynamic_cast<const CXMLAttributes*>(&source); list && list->m_map == m_map)
    {
        // The same attributes in the same order.
        m_localNames = list->m_localNames;
        m_uriIndexes = list->m_uriIndexes;
        m_values = list->m_values;
        m_uris = list->m_uris;
        return;
    }
    // From here each namespace index has to be worked out anew against this list's map, which
    // AddAttribute does.
    RemoveAll();
    // Sized once: a list copied per element would otherwise grow each array step by step.
    const int n = source.GetCount();
    m_localNames.Reserve(n);
    m_uriIndexes.Reserve(n);
    m_values.Reserve(n);
    for (int i = 0; i < n; ++i)
        AddAttribute(source.GetNamespaceUri(i), source.GetLocalName(i), source.GetValue(i));
}

void CXMLAttributes::RemoveAll()
{
    m_localNames.RemoveAll();
    m_uriIndexes.RemoveAll();
    m_values.RemoveAll();
    m_uris.RemoveAll();
}

void CXMLAttributes::Reserve(int count)
{
    m_localNames.Reserve(count);
    m_uriIndexes.Reserve(count);
    m_values.Reserve(count);
}

// Namespaces of the map are stored as negative numbers and the others as positions in m_uris. Map
// index 0 becomes -1 and index 3 becomes -4; UriOf turns -4 back into -1 - (-4) = 3. The sign
// alone tells the two apart.
int CXMLAttributes::UriIndexOf(const Korv::CUnicodeString& uri)
{
    if (m_map)
        if (const int known = m_map->FindNamespaceIndex(uri); known >= 0)
            return -1 - known;
    int uriIndex = m_uris.Find(uri);
    if (uriIndex < 0)
        uriIndex = m_uris.Add(uri);
    return uriIndex;
}

const Korv::CUnicodeString& CXMLAttributes::UriOf(int uriIndex) const
{
    return uriIndex >= 0 ? m_uris[uriIndex] : m_map->GetNamespaces()[-1 - uriIndex].uri;
}

int CXMLAttributes::FindIndex(const Korv::CUnicodeString& qualifiedName) const
{
    KORV_ASSERT(m_map);
    std::u16string_view uri, local;
    m_map->SplitAttributeName(qualifiedName, uri, local);
    return IndexOf(uri, local);
}

int CXMLAttributes::IndexOf(std::u16string_view uri, std::u16string_view localName) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_localNames[i].Std() == localName && UriOf(m_uriIndexes[i]).Std() == uri)
            return i;
    return -1;
}

// The reference points into the list or the map, so it must not be held across a change of the
// list.
const Korv::CUnicodeString& CXMLAttributes::NamespaceUriAt(int index) const
{
    CheckIndex(index);
    return UriOf(m_uriIndexes[index]);
}

const Korv::CUnicodeString& CXMLAttributes::LocalNameAt(int index) const
{
    CheckIndex(index);
    return m_localNames[index];
}

// The index of the namespace in the map, or -1 when the list holds the namespace itself.
int CXMLAttributes::KnownNamespaceAt(int index) const
{
    CheckIndex(index);
    return m_uriIndexes[index] < 0 ? -1 - m_uriIndexes[index] : -1;
}

const Korv::CUnicodeString& CXMLAttributes::ValueAt(int index) const
{
    CheckIndex(index);
    return m_values[index];
}

void CXMLAttributes::CheckIndex(int index) const
{
    KORV_ASSERT(index >= 0 && index < GetCount());
}

Korv::CUnicodeString CXMLAttributes::GetName(int index) const
{
    CheckIndex(index);
    KORV_ASSERT(m_map);
    return m_map->GetAttributeName(m_localNames[index], UriOf(m_uriIndexes[index]));
}

Korv::CUnicodeString CXMLAttributes::GetNamespaceUri(int index) const
{
    CheckIndex(index);
    return UriOf(m_uriIndexes[index]);
}

Korv::CUnicodeString CXMLAttributes::GetLocalName(int index) const
{
    CheckIndex(index);
    return m_localNames[index];
}

Korv::CUnicodeString CXMLAttributes::GetValue(int index) const
{
    CheckIndex(index);
    return m_values[index];
}

void CXMLAttributes::RemoveAttribute(const Korv::CUnicodeString& qualifiedName)
{
    int index = FindIndex(qualifiedName);
    if (index >= 0)
        RemoveAttributeAt(index);
}

void CXMLAttributes::RemoveAttributeAt(int index)
{
    CheckIndex(index);
    int uriIndex = m_uriIndexes[index];
    m_localNames.RemoveAt(index);
    m_uriIndexes.RemoveAt(index);
    m_values.RemoveAt(index);
    // A namespace of the map, or one that another attribute still uses, stays. The search runs
    // after the removal, so it sees just the remaining attributes.
    if (uriIndex < 0 || m_uriIndexes.Find(uriIndex) >= 0)
        return;
    // Later entries of m_uris move down by one. With the indexes 0, 2 and -1 left after entry 1
    // goes, 2 becomes 1 while 0 and the map's -1 stay.
    m_uris.RemoveAt(uriIndex);
    for (int& i : m_uriIndexes)
        if (i > uriIndex)
            --i;
}

bool CXMLAttributes::FindAttribute(const Korv::CUnicodeString& qualifiedName,
                                   Korv::CUnicodeString& value) const
{
    int index = FindIndex(qualifiedName);
    if (index < 0)
        return false;
    value = m_values[index];
    return true;
}

void CXMLAttributes::SetAttribute(const Korv::CUnicodeString& qualifiedName,
                                  const Korv::CUnicodeString& value)
{
    KORV_ASSERT(m_map);
    std::u16string_view uri, local;
    m_map->SplitAttributeName(qualifiedName, uri, local);
    const int index = IndexOf(uri, local);
    if (index >= 0)
    {
        m_values[index] = value;
        return;
    }
    // The copies are temporaries so that the overload that moves its arguments is taken.
    AddAttribute(Korv::CUnicodeString(uri), Korv::CUnicodeString(local), Korv::CUnicodeString(value));
}
