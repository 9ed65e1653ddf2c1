#include "speech/speechengine.h"

#include <QTimer>

namespace zvt {

NoSpeechEngine::NoSpeechEngine(QString why, QObject *parent) : SpeechEngine(parent), m_why(std::move(why)) {}

void NoSpeechEngine::configure(const VoiceSettings &)
{
    if (m_told)
        return;
    m_told = true;
    // Told after the caller has connected and returned, as a real engine would.
    QTimer::singleShot(0, this, [this] { emit failed(m_why); });
}
}
