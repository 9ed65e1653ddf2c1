/*
 * A form for one new pool driver, with four labelled fields (name, car, club, number) and two
 * on-screen keyboards that each serve a pair of fields and are switched by which field gains
 * focus. SAVE reads and checks the fields through readDriver, passes the driver to the event
 * screens' addPoolDriver hook and, on success, goes back to the event setup. CANCEL and escape go
 * back without saving. Each error is shown under the screen's own title.
 */
#include "eventscreens/pooldriverscreen.h"
#include "eventscreens/eventboardscreen.h"
#include "shell/controls.h"
#include "shell/format.h"
#include "shell/keyboard.h"
#include "shell/language.h"

namespace zvt {
namespace {
constexpr int kLeft = 1560, kWidth = 12240, kRowHeight = 495;
constexpr int kLabelWidth = 2400, kFieldTop = 1800, kFieldStep = 660;
const QString kArial = QStringLiteral("Arial");
}

PoolDriverScreen::PoolDriverScreen(QWidget *host) : Screen(QStringLiteral("pooldriver"), host)
{
    m_title = makeBarButton(this, QStringLiteral("title"), kLeft, 960, kWidth, kRowHeight, false);
    const QStringList names{QStringLiteral("name"), QStringLiteral("car"), QStringLiteral("club"),
                            QStringLiteral("number")};
    // Maximum lengths in the order of names; the number takes at most four characters, matching
    // the 0 to 9999 check in readDriver.
    const int lengths[] = {60, 60, 60, 4};
    for (int n = 0; n < names.size(); ++n) {
        // Each row sits kFieldStep below the one before, so the fourth field (n = 3) starts at
        // 1800 + 3 × 660 = 3780.
        const int top = kFieldTop + n * kFieldStep;
        m_labels.append(makeBarButton(this, names.at(n) + QStringLiteral("Label"), kLeft, top, kLabelWidth, kRowHeight,
                                      false, 11));
        auto *f = new TextField(this);
        f->setObjectName(names.at(n));
        place(f, kLeft + kLabelWidth + 120, top, kWidth - kLabelWidth - 120, kRowHeight);
        setDesignFont(f, kArial, 14, true);
        f->setColors(Qt::black, Qt::white);
        f->setMaxLength(lengths[n]);
        m_fields.append(f);
    }
    // Two keyboards of two fields each: the one for the field with the focus shows.
    m_nameKeys = new OnScreenKeyboard(m_fields[0], m_fields[1], this);
    m_clubKeys = new OnScreenKeyboard(m_fields[2], m_fields[3], this);
    for (OnScreenKeyboard *k : {m_nameKeys, m_clubKeys}) {
        // Both keyboards take the same place under the fields, and the focus handler shows only
        // one at a time.
        place(k, kLeft + (kWidth - 7800) / 2, 4680, 7800, 1335);
        k->onCancel = [this] { escape(); };
    }
    // Until a field of the club pair gains focus, only the name keyboard shows.
    m_clubKeys->hide();
    for (int n = 0; n < m_fields.size(); ++n)
        connect(m_fields[n], &TextField::focusGained, this, [this, n] {
            OnScreenKeyboard *k = n < 2 ? m_nameKeys : m_clubKeys;
            // The tag is n % 2, the field's place within its keyboard's pair: 0 for name and club,
            // 1 for car and number.
            k->tag = QString::number(n % 2);
            m_nameKeys->setVisible(n < 2);
            m_clubKeys->setVisible(n >= 2);
        });
    const QStringList buttons{QStringLiteral("saveButton"), QStringLiteral("cancelButton")};
    for (int n = 0; n < buttons.size(); ++n)
        m_buttons.append(makeBarButton(this, buttons.at(n), kLeft + kWidth - (2 - n) * 2479 + 154, 8760, 2325,
                                       kRowHeight, true));
    connect(m_buttons[0], &GradientButton::clicked, this, [this] { save(); });
    connect(m_buttons[1], &GradientButton::clicked, this, [this] { escape(); });
}

bool PoolDriverScreen::escape()
{
    leaveTo(QStringLiteral("eventsetup"));
    return true;
}

void PoolDriverScreen::fillCaptions()
{
    m_title->setCaption(langtext(374, QStringLiteral("NEW DRIVER FOR THE DRIVER POOL")));
    const QList<int> labels{217, 218, 375, 376};
    const QStringList fallbacks{QStringLiteral("DRIVER NAME"), QStringLiteral("CAR"), QStringLiteral("CLUB"),
                                QStringLiteral("NUMBER")};
    for (int n = 0; n < m_labels.size(); ++n)
        m_labels[n]->setCaption(langtext(labels.at(n), fallbacks.at(n)));
    m_buttons[0]->setCaption(langtext(17, QStringLiteral("SAVE")));
    m_buttons[1]->setCaption(langtext(18, QStringLiteral("CANCEL")));
    // The name field takes the focus each time the captions are filled, so typing starts on the
    // name and car pair.
    m_fields[0]->setFocus();
}

bool PoolDriverScreen::readDriver(PoolDriver *out) const
{
    PoolDriver d;
    // Every field is trimmed, so a name made only of spaces counts as empty.
    d.name = m_fields[0]->text().trimmed();
    d.car = m_fields[1]->text().trimmed();
    d.club = m_fields[2]->text().trimmed();
    const QString number = m_fields[3]->text().trimmed();
    bool ok = true;
    // An empty number becomes 0 and is valid; any other text that is not a whole number, such as
    // "12a", makes toInt set ok to false.
    d.number = number.isEmpty() ? 0 : number.toInt(&ok);
    const QString title = langtext(374, QStringLiteral("NEW DRIVER FOR THE DRIVER POOL"));
    if (d.name.isEmpty()) {
        showerror(title, langtext(377, QStringLiteral("A DRIVER NEEDS A NAME.")));
        return false;
    }
    if (!ok || d.number < 0 || d.number > 9999) {
        showerror(title, langtext(378, QStringLiteral("THE DRIVER NUMBER IS A WHOLE NUMBER FROM 0 TO 9999.")));
        return false;
    }
    *out = d;
    return true;
}

bool PoolDriverScreen::save()
{
    PoolDriver d;
    // Nothing happens while the screen is closing; when readDriver returns false it has already
    // shown its own error.
    if (isClosing() || !readDriver(&d))
        return false;
    // This default reason stands when the hook is unset; otherwise the hook may replace it with
    // its own, and either way it is shown upper-cased.
    QString why = QStringLiteral("NO RACE ARCHIVE");
    const auto &add = eventScreenHooks().addPoolDriver;
    if (!add || !add(d, &why)) {
        showerror(langtext(374, QStringLiteral("NEW DRIVER FOR THE DRIVER POOL")), why.toUpper());
        return false;
    }
    // The screen leaves only after the hook reports the driver added; on any failure the form
    // stays filled for another try.
    leaveTo(QStringLiteral("eventsetup"));
    return true;
}
}
