// What the compound-file sources share: libgsf loaded and started, object references, names.
//
// libgsf, with GLib and GIO behind it, is loaded at the first compound file: most conversions
// meet none, and linking it would load a dozen libraries at every start. Its functions are called
// by their own names, which the end of this header turns into the loaded ones.
#pragma once

#include <korv/string.h>

#include <gsf/gsf.h>

#include <string>

namespace Ole
{
// One list drives both the table's members below and their resolving in the loader, so the two
// can't drift apart. A function added here also needs a redirect at the end of this header.
// Without the redirect, a call by its plain name would refer to the library's own symbol, which
// then has to be linked. A redirect without an entry here fails to compile where it is used, as
// the table has no such member.
#define QUILLEX_GSF_FUNCTIONS(X)                                                                                      \
    X(gsf_init)                                                                                                       \
    X(g_ascii_strcasecmp)                                                                                             \
    X(g_error_free)                                                                                                   \
    X(g_log_set_handler)                                                                                              \
    X(g_object_unref)                                                                                                 \
    X(g_type_check_instance_cast)                                                                                     \
    X(g_type_check_instance_is_a)                                                                                     \
    X(g_unichar_toupper)                                                                                              \
    X(gsf_infile_child_by_index)                                                                                      \
    X(gsf_infile_get_type)                                                                                            \
    X(gsf_infile_msole_get_class_id)                                                                                  \
    X(gsf_infile_msole_get_type)                                                                                      \
    X(gsf_infile_msole_new)                                                                                           \
    X(gsf_infile_name_by_index)                                                                                       \
    X(gsf_infile_num_children)                                                                                        \
    X(gsf_input_memory_new)                                                                                           \
    X(gsf_input_read)                                                                                                 \
    X(gsf_input_remaining)                                                                                            \
    X(gsf_input_seek)                                                                                                 \
    X(gsf_input_size)                                                                                                 \
    X(gsf_input_stdio_new)                                                                                            \
    X(gsf_input_tell)                                                                                                 \
    X(gsf_outfile_get_type)                                                                                           \
    X(gsf_outfile_msole_get_type)                                                                                     \
    X(gsf_outfile_msole_new)                                                                                          \
    X(gsf_outfile_msole_set_class_id)                                                                                 \
    X(gsf_outfile_new_child)                                                                                          \
    X(gsf_output_close)                                                                                               \
    X(gsf_output_get_type)                                                                                            \
    X(gsf_output_is_closed)                                                                                           \
    X(gsf_output_memory_get_bytes)                                                                                    \
    X(gsf_output_memory_get_type)                                                                                     \
    X(gsf_output_memory_new)                                                                                          \
    X(gsf_output_size)                                                                                                \
    X(gsf_output_write)

// The pointers have no initial values of their own. The loader creates the table
// value-initialized, so they start as null, and resolves each one before Gsf() hands the table out
// as const.
struct CGsfFunctions
{
// The type is taken from the library's header, so a pointer can't differ in signature from the
// function it stands for. decltype does not evaluate its operand, so naming the function here
// creates no link dependency. The leading :: picks the global function rather than the member of
// the same name.
#define QUILLEX_DECLARE(name) decltype(&::name) name;
    // For gsf_init this expands to decltype(&::gsf_init) gsf_init; and so on down the list. It has
    // to stand before the redirects, which would otherwise rewrite the member names.
    QUILLEX_GSF_FUNCTIONS(QUILLEX_DECLARE)
#undef QUILLEX_DECLARE
};

// libgsf's functions, the library loaded and started on the first call; a library that cannot
// be loaded raises the file exception with its name.
const CGsfFunctions& Gsf();

// libgsf is started once per process, before its first use.
inline void EnsureGsf()
{
    // Called only for its effect: the first call loads the library and may raise, later ones just
    // return the finished table. After a failed load the next call tries again.
    Gsf();
}

// One reference to a GObject, released on destruction.
template <class T> class CGRef
{
public:
    // An empty holder owns nothing, and its destructor releases nothing.
    CGRef() = default;
    // No reference is added, so the caller must own the one it passes in and must not release it
    // afterwards. Null is accepted and gives an empty holder.
    explicit CGRef(T* p) : m_p(p) {} // takes over a reference
    // Two holders of the same single reference would release it twice, so ownership can only be
    // moved.
    CGRef(const CGRef&) = delete;
    CGRef& operator=(const CGRef&) = delete;
    // The source is emptied so that its destructor does not release the reference that now belongs
    // here.
    CGRef(CGRef&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }
    CGRef& operator=(CGRef&& o) noexcept
    {
        // The reference held before is not released here but passes to the source and goes when
        // that one is destroyed or assigned again. Moving an object onto itself leaves it
        // unchanged.
        std::swap(m_p, o.m_p);
        return *this;
    }
    ~CGRef()
    {
        // The table's member is named directly, which works only because this class stands above
        // the redirects. Below them, g_object_unref would itself be replaced and this expression
        // would no longer compile.
        if (m_p)
            Gsf().g_object_unref(m_p);
    }
    // Lends the pointer without giving up the reference: the caller must not release it, nor use
    // it after this holder is gone unless it has a reference of its own.
    T* Get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    T* m_p = nullptr;
};

// The result is a string by value, so a pointer from ToUtf8(name).c_str() is good only until the
// end of the full expression it appears in. Keep the string in a variable if the pointer is needed
// longer.
inline std::string ToUtf8(const Korv::CUnicodeString& s)
{
    return s.ToUtf8();
}
} // namespace Ole

#ifndef QUILLEX_GSF_LOADER
// From here on each plain name means the loaded function, and using one loads the library if
// nothing has yet. The name inside the replacement is not expanded again, as a macro is not
// replaced within its own expansion, so it still finds the member. The loader is exempt because it
// writes gsf->gsf_init and the like, which these macros would break. A header that declares one of
// these functions has to be included before this point, or its declaration would be rewritten too.
#define gsf_init (::Ole::Gsf().gsf_init)
#define g_ascii_strcasecmp (::Ole::Gsf().g_ascii_strcasecmp)
#define g_error_free (::Ole::Gsf().g_error_free)
#define g_log_set_handler (::Ole::Gsf().g_log_set_handler)
// These macros take no parameters, so a bare g_object_unref can also be passed as a callback. With
// & in front it would give the address of the table's member, not the function.
#define g_object_unref (::Ole::Gsf().g_object_unref)
// The cast and type-check macros of GObject, such as GSF_INFILE(), can expand to this function,
// the next one and the _get_type functions. They expand where they are used, so they pick up the
// redirects as well, though the calling code never spells these names.
#define g_type_check_instance_cast (::Ole::Gsf().g_type_check_instance_cast)
#define g_type_check_instance_is_a (::Ole::Gsf().g_type_check_instance_is_a)
#define g_unichar_toupper (::Ole::Gsf().g_unichar_toupper)
#define gsf_infile_child_by_index (::Ole::Gsf().gsf_infile_child_by_index)
#define gsf_infile_get_type (::Ole::Gsf().gsf_infile_get_type)
#define gsf_infile_msole_get_class_id (::Ole::Gsf().gsf_infile_msole_get_class_id)
#define gsf_infile_msole_get_type (::Ole::Gsf().gsf_infile_msole_get_type)
#define gsf_infile_msole_new (::Ole::Gsf().gsf_infile_msole_new)
#define gsf_infile_name_by_index (::Ole::Gsf().gsf_infile_name_by_index)
#define gsf_infile_num_children (::Ole::Gsf().gsf_infile_num_children)
#define gsf_input_memory_new (::Ole::Gsf().gsf_input_memory_new)
#define gsf_input_read (::Ole::Gsf().gsf_input_read)
#define gsf_input_remaining (::Ole::Gsf().gsf_input_remaining)
#define gsf_input_seek (::Ole::Gsf().gsf_input_seek)
#define gsf_input_size (::Ole::Gsf().gsf_input_size)
#define gsf_input_stdio_new (::Ole::Gsf().gsf_input_stdio_new)
#define gsf_input_tell (::Ole::Gsf().gsf_input_tell)
#define gsf_outfile_get_type (::Ole::Gsf().gsf_outfile_get_type)
#define gsf_outfile_msole_get_type (::Ole::Gsf().gsf_outfile_msole_get_type)
#define gsf_outfile_msole_new (::Ole::Gsf().gsf_outfile_msole_new)
#define gsf_outfile_msole_set_class_id (::Ole::Gsf().gsf_outfile_msole_set_class_id)
#define gsf_outfile_new_child (::Ole::Gsf().gsf_outfile_new_child)
#define gsf_output_close (::Ole::Gsf().gsf_output_close)
#define gsf_output_get_type (::Ole::Gsf().gsf_output_get_type)
#define gsf_output_is_closed (::Ole::Gsf().gsf_output_is_closed)
#define gsf_output_memory_get_bytes (::Ole::Gsf().gsf_output_memory_get_bytes)
#define gsf_output_memory_get_type (::Ole::Gsf().gsf_output_memory_get_type)
#define gsf_output_memory_new (::Ole::Gsf().gsf_output_memory_new)
#define gsf_output_size (::Ole::Gsf().gsf_output_size)
#define gsf_output_write (::Ole::Gsf().gsf_output_write)
#endif
