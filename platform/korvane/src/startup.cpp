// The start-up of the base library itself: its message texts, the new-handler that turns a failed
// allocation into CMemoryException, and the clean-up of temporary files nobody kept.
#include <korv/exception.h>
#include <korv/module.h>
#include <korv/tempfile.h>

#include <iterator>
#include <new>

KORV_DEFINE_USED_MARKER();

namespace Korv
{
namespace
{
// %1 is the file or archive name where there is one; file errors give the errno as %2.
const CMessageText baseTexts[] = {
    {u"ERR_BAD_ARCHIVE", u"The archive \"%1\" is damaged or was written by a newer version of the program."},
    {u"ERR_BAD_TEXT_FILE",
     u"The text file \"%1\" is damaged: it starts with a byte-order mark but has an odd length."},
    {u"ERR_INTERNAL", u"Internal error in %1 at line %2."},
    {u"ERR_OUT_OF_MEMORY", u"There is not enough memory to complete the operation."},
    {u"ERR_USER_CANCEL", u"The operation was cancelled."},
    {u"ERR_FILE_NONE", u"No error occurred with the file \"%1\"."},
    {u"ERR_FILE_GENERIC", u"The file \"%1\" could not be accessed (error %2)."},
    {u"ERR_FILE_NOT_FOUND", u"The file \"%1\" was not found."},
    {u"ERR_FOLDER_NOT_FOUND", u"The folder \"%1\" was not found."},
    {u"ERR_FILE_BAD_PATH", u"The path \"%1\" is not valid."},
    {u"ERR_FILE_TOO_MANY_OPEN", u"Too many files are open to open \"%1\"."},
    {u"ERR_FILE_ACCESS_DENIED", u"Access to the file \"%1\" was denied."},
    {u"ERR_FILE_INVALID", u"The file \"%1\" is not valid for this operation."},
    {u"ERR_FILE_REMOVE_CURRENT_DIR", u"The current folder \"%1\" cannot be removed."},
    {u"ERR_FILE_DIRECTORY_FULL", u"The folder of \"%1\" is full."},
    {u"ERR_FILE_BAD_SEEK", u"A position outside the file \"%1\" was requested."},
    {u"ERR_FILE_HARD_IO", u"A hardware error occurred with the file \"%1\"."},
    {u"ERR_FILE_SHARING_VIOLATION", u"The file \"%1\" is in use by another program."},
    {u"ERR_FILE_LOCK_VIOLATION", u"A part of the file \"%1\" is locked."},
    {u"ERR_FILE_DISK_FULL", u"The disk is full while writing \"%1\"."},
    {u"ERR_FILE_END_OF_FILE", u"The file \"%1\" ended unexpectedly."},
    {u"ERR_FILE_ALREADY_EXISTS", u"The file \"%1\" already exists."},
    {u"ERR_FILE_IS_FOLDER", u"\"%1\" is a folder, not a file."},
    {u"ERR_FILE_NOT_REGULAR", u"\"%1\" is a device, pipe or socket, not a file."},
    {u"ERR_COM", u"A component call failed with the code %1."},
    {u"ERR_SYSTEM", u"A system call failed: %2 (error %1)."},
};

std::new_handler g_previousHandler = nullptr;

void ThrowOnNoMemory()
{
    throw CMemoryException();
}

void AddBaseTexts()
{
    AddMessageTexts(baseTexts, std::size(baseTexts));
}
void RemoveBaseTexts()
{
    RemoveMessageTexts(baseTexts, std::size(baseTexts));
}
void InstallNewHandler()
{
    g_previousHandler = std::set_new_handler(&ThrowOnNoMemory);
}
void RestoreNewHandler()
{
    if (std::get_new_handler() == &ThrowOnNoMemory)
        std::set_new_handler(g_previousHandler);
}
// The library's handle: an address inside it that no other library can interpose, as it could
// the exported marker, which every library of the suite defines.
const char libraryHandle = 0;

const CLibraryStartup libraryStartup("korvane", &libraryHandle,
                                {
                                    {"message texts", &AddBaseTexts, &RemoveBaseTexts},
                                    {"new handler", &InstallNewHandler, &RestoreNewHandler},
                                    {"temporary files", &NothingToInitialize, &TempFile::DeleteLeftovers},
                                });
} // namespace
} // namespace Korv
