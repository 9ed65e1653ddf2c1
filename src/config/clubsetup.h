#pragma once
#include "config/configscreen.h"

#include <QTimer>

namespace zvt {
class TextField;

// CLUB NETWORK: the race published to the club's broker or not, the broker
// (HOST or HOST:PORT), the club's and this track's names in the topics, the
// login, TLS; under them whether the link is up and how many events wait,
// or what is wrong in plain words. A change takes effect at once. The
// password is typed here and kept apart from setup.dat (secretstore.h): the
// field never shows it, only that one is kept.
class ClubSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit ClubSetupScreen(QWidget *host);
    HoverLabel *statusLabel() const { return m_status; }
    TextField *passwordField() const { return m_password; }
    // Publishes (or stops) as the rows now say and shows what came of it.
    void apply();
    // Keeps the password typed (empty: none) and applies it; false (told)
    // when it cannot be kept.
    bool keepPassword();

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    void showStatus();
    void showPasswordKept();

    GradientButton *m_title;
    GradientButton *m_back;
    GradientButton *m_passwordBar;
    TextField *m_password;
    HoverLabel *m_status;
    QTimer m_refresh;
};
}
