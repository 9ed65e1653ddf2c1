/*
 * Keeps the two shared holders as singletons created on first use and ties the settings to
 * setup.dat in the data folder. resetHolders replaces both, so references taken before it refer to
 * destroyed objects.
 */
#include "shell/holders.h"
#include "shell/datafolder.h"

#include <memory>

namespace zvt {
namespace {
std::unique_ptr<ConfigForm> g_config;
std::unique_ptr<TempForm> g_temp;
}

TempForm::TempForm()
{
    // Starts with 24 empty lines so every driver slot can be indexed before any are loaded.
    for (int i = 0; i < 24; ++i)
        fahrerlist.append(QString());
}

ConfigForm &configform()
{
    if (!g_config)
        g_config = std::make_unique<ConfigForm>();
    return *g_config;
}

TempForm &tempform()
{
    if (!g_temp)
        g_temp = std::make_unique<TempForm>();
    return *g_temp;
}

void resetHolders()
{
    g_temp = std::make_unique<TempForm>();
    g_config = std::make_unique<ConfigForm>();
}

QString settingsPath()
{
    return dataPath(QStringLiteral("setup.dat"));
}

void loadsettings()
{
    configform().setupdata.load(settingsPath());
}

bool savesettings()
{
    return configform().setupdata.save(settingsPath());
}
}
