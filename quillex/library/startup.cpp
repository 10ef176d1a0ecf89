/*
 * Builds one list of start-up steps, the framework's first and then each module's in table order,
 * and hands it to the library start-up object. Each step pairs an action with its undo, so a step
 * may rely on those before it, both while starting and while stopping.
 */
#include "library/startup.h"

#include "library/classes.h"
#include "library/formattable.h"

#include "general/messages.h"
#include "general/storage.h"
#include "general/texttools.h"
#include "general/xmlutil.h"

#include <xmltools/xmlcommonimpl.h>

#include <vector>

namespace Quillex
{
namespace
{
void InstallFormatTable()
{
    InstallFormatModules(GetFormatTable());
}

// An empty table takes the place of the modules. As the last framework step, this is undone after
// every module's own steps.
void RemoveFormatTable()
{
    InstallFormatModules({});
}

// The framework's texts and every module's, in one step before any other.
void AddMessages()
{
    const std::span<const Korv::CMessageText> framework = GetFrameworkMessages();
    Korv::AddMessageTexts(framework.data(), framework.size());
    for (const CFormatModule* module : GetFormatTable())
        Korv::AddMessageTexts(module->messages.data(), module->messages.size());
}

// Mirrors AddMessages backwards: modules from the last row to the first, then the framework's
// texts, which went in first.
void RemoveMessages()
{
    const std::span<const CFormatModule* const> modules = GetFormatTable();
    for (auto module = modules.rbegin(); module != modules.rend(); ++module)
        Korv::RemoveMessageTexts((*module)->messages.data(), (*module)->messages.size());
    const std::span<const Korv::CMessageText> framework = GetFrameworkMessages();
    Korv::RemoveMessageTexts(framework.data(), framework.size());
}

// The framework's own steps run before any format module's.
const Korv::CStaticInitializer frameworkSteps[] = {
    {"message texts", &AddMessages, &RemoveMessages},
    {"ZVK.Qlx.MetadataInfo", &RegisterMetadataInfo, &UnregisterMetadataInfo},
    {"Quillex.1, PreviewReader.1, Qlx.DocumentInfo.1", &RegisterEntryObjects, &UnregisterEntryObjects},
    {"storage objects", &RegisterStorageClasses, &UnregisterStorageClasses},
    {"style tools", &Korv::NothingToInitialize, &ReleaseStyleTools},
    {"DrawingML property element orders", &FillPropertiesElementOrders, &ClearPropertiesElementOrders},
    {"format modules", &InstallFormatTable, &RemoveFormatTable},
};
} // namespace

std::unique_ptr<Korv::CLibraryStartup> StartLibrary(const char* name, const void* handle)
{
    std::vector<Korv::CStaticInitializer> steps(std::begin(frameworkSteps), std::end(frameworkSteps));
    // Module steps follow the seven framework steps: the first one lands at index 7, when the
    // format table is already installed.
    for (const CFormatModule* module : GetFormatTable())
        steps.insert(steps.end(), module->startup.begin(), module->startup.end());
    // XML set-up and tear-down travel separately from the steps, as the module's own start and
    // stop functions.
    return std::make_unique<Korv::CLibraryStartup>(name, handle, std::span<const Korv::CStaticInitializer>(steps),
                                                   &InitializeXmlTools, &TerminateXmlTools);
}
} // namespace Quillex
