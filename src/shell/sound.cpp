#include "shell/sound.h"
#include "shell/datafolder.h"
#include "shell/holders.h"

namespace zvt {
namespace {
SoundOutput *g_out = nullptr;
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

void playsound(const QString &file, int channel)
{
    if (configform().setupdata.intValue(setting::SoundOff) == 1)
        return;
    if (!g_out)
        return;
    g_out->play(dataPath(QStringLiteral("SOUNDS/") + file), channelName(channel));
}
}
