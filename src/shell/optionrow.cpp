/*
 * Binds one setup row's widgets to a slot of configform().setupdata. Typing in the value field and
 * clicking a choice write the slot at once, and open() copies the slot back into the field and the
 * choice colours. enter() and leave() recolour the bar, the value field and the end cap while the
 * pointer is on the row. The bar's end colour is kept by name in the bar's tag, so leave() can
 * restore what enter() painted over.
 */
#include "shell/optionrow.h"
#include "shell/controls.h"
#include "shell/holders.h"
#include "shell/sound.h"

namespace zvt {

OptionRow::OptionRow(int settingIndex, GradientButton *bar, HoverLabel *frame, TextField *value,
                     QVector<HoverLabel *> choices, QObject *parent)
    : QObject(parent), m_setting(settingIndex), m_bar(bar), m_frame(frame), m_value(value),
      m_choices(std::move(choices))
{
    if (m_frame)
        connect(m_frame, &HoverLabel::entered, this, &OptionRow::enter);
    if (m_frame)
        connect(m_frame, &HoverLabel::left, this, &OptionRow::leave);
    if (m_value) {
        connect(m_value, &TextField::entered, this, &OptionRow::enter);
        // Each typed edit goes straight into the setting. open() and clickChoice() block this
        // signal while they set the text themselves.
        connect(m_value, &QLineEdit::textChanged, this, [this](const QString &t) {
            configform().setupdata[m_setting] = t;
        });
    }
    for (int i = 0; i < m_choices.size(); ++i)
        connect(m_choices[i], &HoverLabel::clicked, this, [this, i] { clickChoice(i); });
}

void OptionRow::addPointerArea(HoverLabel *area)
{
    connect(area, &HoverLabel::entered, this, &OptionRow::enter);
}

void OptionRow::setEndCap(HoverLabel *cap)
{
    m_endCap = cap;
    addPointerArea(cap);
}

void OptionRow::open()
{
    if (m_frame && m_bar) {
        m_frame->setGeometry(m_bar->geometry());
        m_frame->setProperty("designRect", m_bar->property("designRect"));
        m_frame->setTransparentBackground(true);
        m_frame->raise();
        // The choices lie on the bar; they stay above the frame to be clickable.
        for (HoverLabel *c : std::as_const(m_choices))
            c->raise();
    }
    const QString value = configform().setupdata[m_setting];
    if (m_value) {
        // Blocked so that filling the field does not write the same text back into the setting.
        const QSignalBlocker block(m_value);
        m_value->setText(value);
    }
    if (!m_choices.isEmpty()) {
        int chosen = 0;
        if (chosenFor)
            chosen = chosenFor(value);
        else if (!parseWhole(value, &chosen))
            chosen = -1;
        colourChoices(chosen);
    }
}

void OptionRow::enter()
{
    if (!m_bar)
        return;
    // The bar's end colour is remembered only on the first entry, so later entries do not record
    // black as the row's colour.
    if (m_bar->tag.isEmpty())
        m_bar->tag = m_bar->gradientEnd().name();
    m_bar->setGradient(m_bar->gradientStart(), Qt::black);
    if (m_endCap)
        m_endCap->setBackground(Qt::black);
    if (m_value) {
        m_value->setColors(Qt::black, Qt::white);
        if (!m_value->isHidden()) {
            m_value->setFocus();
            m_value->setCursorPosition(m_value->text().size());
        }
    }
}

void OptionRow::leave()
{
    if (m_endCap)
        m_endCap->setBackground(unchosenColor());
    // A leave colour that has been set wins over the remembered one. The end cap goes back to dark
    // red in both cases.
    if (m_leaveColour.isValid()) {
        if (m_bar)
            m_bar->setGradient(m_bar->gradientStart(), m_leaveColour);
        if (m_value)
            m_value->setColors(m_leaveColour, Qt::white);
        return;
    }
    // A row that was never entered has nothing remembered, so its bar keeps its colours.
    if (!m_bar || m_bar->tag.isEmpty())
        return;
    const QColor rowColour(m_bar->tag);
    m_bar->setGradient(m_bar->gradientStart(), rowColour);
    if (m_value)
        m_value->setColors(rowColour, Qt::white);
}

void OptionRow::clickChoice(int index)
{
    // The stored value is the index itself: the third label writes "2".
    configform().setupdata[m_setting] = QString::number(index);
    if (m_value) {
        const QSignalBlocker block(m_value);
        m_value->setText(QString::number(index));
    }
    colourChoices(index);
    playsound(QStringLiteral("hover_b1.wav"), 101);
}

void OptionRow::showChoice(HoverLabel *label, bool chosen)
{
    label->setBackground(chosen ? chosenColor() : unchosenColor());
    label->setForeground(chosen ? chosenTextColor() : unchosenTextColor());
}

void OptionRow::colourChoices(int chosen)
{
    for (int i = 0; i < m_choices.size(); ++i)
        showChoice(m_choices[i], i == chosen);
}
}
