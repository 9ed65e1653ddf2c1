#pragma once
#include "shell/screen.h"

#include <QTimer>
#include <array>

class QLabel;

namespace zvt {
class RaceController;
class HoverLabel;
class GradientButton;
class Picture;
class Standings;

// The result ceremony `siegerehrung`, shown modally at the end of a race:
// places 1 to 3 on the podium with their flags, places 4 to 6 beside it, a
// ticker with the whole result along the top, a cheer, and CONTINUE.
class ResultScreen : public Screen {
    Q_OBJECT
public:
    bool escape() override { finish(); return true; }
    // A view over this race control (it outlives the screen).
    ResultScreen(RaceController &race, QWidget *parent = nullptr);
    ~ResultScreen() override;

    // The text of place p (1-based) from standings row p - 1; lines are
    // separated by carriage returns.
    static QString placeText(const Standings &posgrid, int row);
    // One copy of the ticker text for the whole standings table.
    static QString tickerEntries(const Standings &posgrid);

    QLabel *placeLabel(int place) const { return m_texts.at(size_t(place)); }   // 1..6
    Picture *placeFlag(int place) const { return m_flags.at(size_t(place)); }   // 1..6
    HoverLabel *laufband() const { return m_ticker; }
    GradientButton *continueButton() const { return m_continue; }
    QString lbtext() const { return m_lbtext; }
    int lbpos() const { return m_lbpos; }
    // The ticker's width in design twips.
    int tickerWidthTwips() const;

    // One ticker step (the ticker timer's work).
    void scrollticker();
    QTimer tickerTimer;

protected:
    void fillCaptions() override;

private:
    RaceController &m_race;
    void finish();

    std::array<QLabel *, 7> m_texts{};
    std::array<Picture *, 7> m_flags{};
    HoverLabel *m_ticker;
    GradientButton *m_continue;
    QString m_lbtext;
    int m_lbpos = 1;
    bool m_leaving = false;
};
}
