/*
 * Holds the single installed output and listener in file-level globals and sends every playsound()
 * through them.
 */
#include "shell/sound.h"
#include "shell/datafolder.h"
#include "shell/holders.h"

namespace zvt {
namespace {
SoundOutput *g_out = nullptr;
std::function<void(const QString &, int)> g_started;
}

void setSoundStartedListener(std::function<void(const QString &file, int channel)> listener)
{
    g_started = std::move(listener);
}

void setSoundOutput(SoundOutput *out)
{
    g_out = out;
}

SoundOutput *soundOutput()
{
    return g_out;
}

QString channelName(int channel)
{
    return QStringLiteral("MyWAVE_") + QString::number(channel);
}

// The sound-off and no-output checks come before the listener, so it hears only sounds that are
// passed on; channel 3 plays on "MyWAVE_3".
void playsound(const QString &file, int channel)
{
    if (configform().setupdata.intValue(setting::SoundOff) == 1)
        return;
    if (!g_out)
        return;
    if (g_started)
        g_started(file, channel);
    g_out->play(dataPath(QStringLiteral("SOUNDS/") + file), channelName(channel));
}
}
