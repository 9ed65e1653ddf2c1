/*
 * Builds the SOUND SETUP screen: two choice rows, a voice stepper, two clamped value rows, five
 * group toggles and a positions chooser, all writing configform().setupdata directly or through
 * their rows. Each announcement change ends in apply(), which asks the speech hooks to apply the
 * settings and then lets showStatus() repaint the toggles, voice name, arrows, LISTEN and status
 * line from the settings and the hooks' status. The constructor also puts showStatus into
 * speechHooks().changed so engine changes repaint the screen, and the destructor takes it out
 * again only while this screen still owns it. fillTexts ends in apply, so captions and state come
 * up together.
 */
#include "config/soundsetup.h"
#include "config/optionbar.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/language.h"
#include "shell/optionrow.h"
#include "shell/speechhooks.h"

#include <algorithm>
#include <iterator>

namespace zvt {
namespace {
const QString kFont = QStringLiteral("Arial");
constexpr int kGroups = 5;
constexpr int kLeft = 4200;
// The positions said every so many minutes: off, then the choices.
constexpr int kPositionsChoices[] = {0, 1, 2, 5};
// Seven rows, one step apart, the title above them.
constexpr int kTop = 2285;
constexpr int kStep = 955;
// Row 0 sits at 2285 and row 7, the status line, at 2285 + 7 × 955 = 8970.
constexpr int rowTop(int row) { return kTop + row * kStep; }
}

SoundSetupScreen::SoundSetupScreen(QWidget *host)
    : ConfigScreen(QStringLiteral("soundsetup"), QStringLiteral("setupmenue"), host)
{
    // The title sits 840 above the first row, at 1445.
    m_title = makeTitle(2760, kTop - 840);
    // The row's setting is written before the click sound is asked for, so
    // switching sound off is silent and switching it on is heard.
    OptionRow *row = addChoiceRow(0, setting::SoundOff, kLeft, rowTop(0), 0);
    // The stored SoundOff value is the choice index: "0" shows ON, "1" OFF.
    row->chosenFor = [](const QString &) { return configform().setupdata.intValue(setting::SoundOff); };
    OptionRow *speech = addChoiceRow(1, setting::SpeechOff, kLeft, rowTop(1), 2);
    // Speech choices are 2 (ON) and 3 (OFF); only a stored 1 shows OFF.
    speech->chosenFor = [](const QString &) { return configform().setupdata.intValue(setting::SpeechOff) == 1 ? 1 : 0; };
    // Only the announcement choices call apply; the sound row's choices do not.
    for (int c = 2; c < 4; ++c)
        connect(choice(c), &HoverLabel::clicked, this, &SoundSetupScreen::apply);

    // The voice: a caption, the voice's name between two arrows that step
    // through the system's voices (the system's own first).
    const int voiceTop = rowTop(2);
    auto *voiceBar = new OptionBar(Qt::AlignLeft, this);
    voiceBar->setObjectName(QStringLiteral("speechVoiceBar"));
    place(voiceBar, kLeft, voiceTop, 2400, 855);
    setDesignFont(voiceBar, kFont, 12, true);
    voiceBar->setGradient(Qt::black, darkRed());
    m_voicePrev = makeChoiceLabel(QStringLiteral("speechVoicePrev"), 6660, voiceTop, 600, 855);
    m_voicePrev->setText(QStringLiteral("<"));
    // Prev spans 6660 to 7260, the name 7320 to 11940, and next starts at 12000, each 60 apart.
    m_voice = makeChoiceLabel(QStringLiteral("speechVoice"), 7320, voiceTop, 4620, 855);
    setDesignFont(m_voice, kFont, 10, true);
    m_voice->setCursor(Qt::ArrowCursor); // the arrows step, not the name
    m_voiceNext = makeChoiceLabel(QStringLiteral("speechVoiceNext"), 12000, voiceTop, 855, 855);
    m_voiceNext->setText(QStringLiteral(">"));
    connect(m_voicePrev, &HoverLabel::clicked, this, [this] { stepVoice(-1); });
    connect(m_voiceNext, &HoverLabel::clicked, this, [this] { stepVoice(1); });

    addValueRow(2, setting::SpeechRate, kLeft, rowTop(3), 6615, 10800, 12600, Qt::AlignLeft);
    // Three characters fit the widest allowed entries, "-10" and "100".
    valueField(2)->setMaxLength(3);
    addValueRow(3, setting::SpeechVolume, kLeft, rowTop(4), 6615, 10800, 12600, Qt::AlignLeft);
    valueField(3)->setMaxLength(3);
    connect(valueField(2), &TextField::entered, this, [this] { clampValue(2, setting::SpeechRate, -10, 10); });
    connect(valueField(3), &TextField::entered, this, [this] { clampValue(3, setting::SpeechVolume, 0, 100); });

    // Which announcements: one toggle each, marked as chosen while on.
    for (int g = 0; g < kGroups; ++g) {
        // Toggles are 2100 wide and 2185 apart: the fifth starts at 4200 + 4 × 2185 = 12940.
        HoverLabel *toggle = makeChoiceLabel(QStringLiteral("speechGroup%1").arg(g), kLeft + g * 2185, rowTop(5), 2100, 855);
        connect(toggle, &HoverLabel::clicked, this, [this, g] { toggleGroup(g); });
        m_groups.append(toggle);
    }

    // The positions every so many minutes: a caption, then OFF, 1, 2, 5 at
    // the row's end, as the choices of a row lie on its bar.
    auto *positionsBar = new OptionBar(Qt::AlignLeft, this);
    positionsBar->setObjectName(QStringLiteral("speechPositionsBar"));
    place(positionsBar, kLeft, rowTop(6), 8655, 860);
    setDesignFont(positionsBar, kFont, 12, true);
    positionsBar->setGradient(Qt::black, red());
    // The choices start at 9540: OFF is 1335 wide, then 1, 2 and 5 at 660 each, so the last ends
    // at 12855, the bar's own end (4200 + 8655).
    int choiceLeft = kLeft + 5340;
    for (int minutes : kPositionsChoices) {
        const int width = minutes == 0 ? 1335 : 660;
        HoverLabel *choice = makeChoiceLabel(QStringLiteral("speechPositions%1").arg(minutes), choiceLeft, rowTop(6), width, 860);
        if (minutes > 0)
            choice->setText(QString::number(minutes));
        connect(choice, &HoverLabel::clicked, this, [this, minutes] { choosePositions(minutes); });
        m_positions.append(choice);
        choiceLeft += width;
    }

    // Two lines above the status line.
    m_status = makeNoteLabel(QStringLiteral("speechStatus"), kLeft, rowTop(7), 8655, 600, 9, Qt::AlignLeft | Qt::AlignVCenter, 4);

    m_listen = makeButton(QStringLiteral("speechListen"), 10800, 10320);
    connect(m_listen, &GradientButton::clicked, this, [] {
        if (speechHooks().sample)
            speechHooks().sample();
    });
    m_back = makeBackButton(12960, 10320);

    // The speech hooks call back here when the engine's state changes; changedBy records which
    // screen owns that callback.
    speechHooks().changed = [this] { showStatus(); };
    speechHooks().changedBy = this;
}

SoundSetupScreen::~SoundSetupScreen()
{
    // Cleared only while this screen still owns the hook, so a screen built later that took it
    // over keeps it.
    if (speechHooks().changedBy == this) {
        speechHooks().changed = nullptr;
        speechHooks().changedBy = nullptr;
    }
}

void SoundSetupScreen::fillTexts()
{
    const QString blank = QStringLiteral(" ");
    m_title->setCaption(blank + buttonText(langtext(34, QStringLiteral("SOUND SETUP"))));
    bar(0)->setCaption(blank + langtext(36, QStringLiteral("PLAY SOUND")));
    bar(1)->setCaption(blank + langtext(151, QStringLiteral("ANNOUNCEMENTS")));
    for (int c = 0; c < 4; c += 2) {
        choice(c)->setText(langtext(37, QStringLiteral("ON")));
        choice(c + 1)->setText(langtext(38, QStringLiteral("OFF")));
    }
    // The voice and positions bars are not rows, so they are reached by object name rather than
    // through bar().
    findChild<OptionBar *>(QStringLiteral("speechVoiceBar"))->setCaption(blank + langtext(152, QStringLiteral("VOICE")));
    bar(2)->setCaption(blank + langtext(153, QStringLiteral("RATE (-10 TO 10)")));
    bar(3)->setCaption(blank + langtext(154, QStringLiteral("VOLUME (0 TO 100)")));
    for (int g = 0; g < kGroups; ++g)
        m_groups[g]->setText(g < 4 ? langtext(155 + g) : langtext(307, QStringLiteral("DECISIONS")));
    findChild<OptionBar *>(QStringLiteral("speechPositionsBar"))
        ->setCaption(blank + langtext(215, QStringLiteral("POSITIONS EVERY ... MINUTES")));
    m_positions.first()->setText(langtext(38, QStringLiteral("OFF")));
    m_listen->setCaption(buttonText(langtext(161, QStringLiteral("LISTEN"))));
    m_back->setCaption(buttonText(langtext(5, QStringLiteral("TECH MENU"))));
    // The voices offered are those of the program's language as it is now.
    apply();
}

void SoundSetupScreen::apply()
{
    if (speechHooks().applySettings)
        speechHooks().applySettings();
    showStatus();
}

void SoundSetupScreen::clampValue(int row, int setting, int low, int high)
{
    Settings &s = configform().setupdata;
    // Reads the stored value and writes the clamped text back only when it differs: a volume of
    // 150 becomes "100", a rate of -12 becomes "-10", and an in-range value leaves the field
    // untouched.
    const QString text = QString::number(std::clamp(s.intValue(setting), low, high));
    if (valueField(row)->text() != text)
        valueField(row)->setText(text); // the row writes it to the setting
    apply();
}

void SoundSetupScreen::stepVoice(int direction)
{
    const SpeechStatus st = speechHooks().status ? speechHooks().status() : SpeechStatus();
    // Without an available engine and a voice list there is nothing to step through, matching when
    // showStatus shows the arrows.
    if (st.state != SpeechStatus::State::Available || st.voices.isEmpty())
        return;
    // The system's voice (empty) first, then the engine's own.
    const QStringList choices = QStringList{QString()} + st.voices;
    Settings &s = configform().setupdata;
    // A stored voice not in the list counts as the system voice, index 0.
    const int at = std::max<int>(0, int(choices.indexOf(s[setting::SpeechVoice].trimmed())));
    // Adding the count keeps the sum non-negative: with choices system, A, B, stepping -1 from
    // system gives (0 - 1 + 3) % 3 = 2, B, and +1 from B wraps to 0.
    s[setting::SpeechVoice] = choices.at((at + direction + int(choices.size())) % int(choices.size()));
    apply();
}

void SoundSetupScreen::toggleGroup(int group)
{
    Settings &s = configform().setupdata;
    QString groups = s[setting::SpeechGroups].trimmed();
    // Missing characters count as on, so an empty setting becomes "11111"; toggling group 2 then
    // stores "11011".
    while (groups.size() < kGroups)
        groups += QLatin1Char('1');
    // Any character but '0' counts as on and turns into '0'.
    groups[group] = groups.at(group) == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
    s[setting::SpeechGroups] = groups;
    apply();
}

void SoundSetupScreen::choosePositions(int minutes)
{
    // Stored as given: 0 for OFF, or 1, 2 or 5.
    configform().setupdata[setting::SpeechPositions] = QString::number(minutes);
    apply();
}

void SoundSetupScreen::showStatus()
{
    const Settings &s = configform().setupdata;
    const SpeechStatus st = speechHooks().status ? speechHooks().status() : SpeechStatus();
    const QString groups = s[setting::SpeechGroups].trimmed();
    for (int g = 0; g < kGroups; ++g) {
        // Same reading as toggleGroup: a missing character, or any character but '0', is on.
        const bool on = groups.size() <= g || groups.at(g) != QLatin1Char('0');
        OptionRow::showChoice(m_groups[g], on);
    }
    // A value that is none of the choices reads as off, as the announcer reads it.
    const int minutes = s.intValue(setting::SpeechPositions);
    // A stored 3, say, is not a choice and so highlights OFF.
    const bool known = std::find(std::begin(kPositionsChoices), std::end(kPositionsChoices), minutes)
                       != std::end(kPositionsChoices);
    for (int i = 0; i < m_positions.size(); ++i) {
        const bool on = kPositionsChoices[i] == (known ? minutes : 0);
        OptionRow::showChoice(m_positions[i], on);
    }
    const QString voice = s[setting::SpeechVoice].trimmed();
    const bool available = st.state == SpeechStatus::State::Available;
    // An unavailable engine or State::None shows a dash; an empty voice, or one the available
    // engine does not list, shows SYSTEM VOICE; otherwise the stored name appears in capitals,
    // even while the engine is starting.
    m_voice->setText(st.state == SpeechStatus::State::Unavailable || st.state == SpeechStatus::State::None
                         ? QStringLiteral("-")
                     : voice.isEmpty() || (available && !st.voices.contains(voice))
                         ? langtext(160, QStringLiteral("SYSTEM VOICE"))
                         : voice.toUpper());
    for (HoverLabel *arrow : {m_voicePrev, m_voiceNext})
        arrow->setVisible(available && !st.voices.isEmpty());
    m_listen->setVisible(available);

    QString text;
    switch (st.state) {
    case SpeechStatus::State::Unavailable:
        text = langtext(159, QStringLiteral("ANNOUNCEMENTS NOT AVAILABLE: %1")).arg(st.reason.toUpper());
        m_status->setForeground(QColor(0xFF, 0x40, 0x40));
        break;
    case SpeechStatus::State::Starting:
        text = langtext(186, QStringLiteral("STARTING THE SPEECH ENGINE ..."));
        m_status->setForeground(Qt::white);
        break;
    // An available engine, or State::None, shows no status line.
    default:
        break;
    }
    m_status->setText(text);
    m_status->setVisible(!text.isEmpty());
}

void SoundSetupScreen::beforeLeaving()
{
    saveSettingsOrReport();
}
}
