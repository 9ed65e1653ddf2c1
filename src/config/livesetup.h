#pragma once
#include "config/configscreen.h"

namespace zvt {
class QrCodeView;

// LIVE TIMING: on or off, the port and the address the page listens on,
// and while it is on the page's address as text and as a QR code a phone's
// camera opens; a port that cannot be used is told here in red. A change
// takes effect at once.
class LiveSetupScreen : public ConfigScreen {
    Q_OBJECT
public:
    explicit LiveSetupScreen(QWidget *host);
    HoverLabel *addressLabel() const { return m_address; }
    QrCodeView *qrCode() const { return m_qr; }
    // Switches live timing as the rows now say and shows what came of it.
    void apply();

protected:
    void fillTexts() override;
    void beforeLeaving() override;

private:
    void showStatus();

    GradientButton *m_title;
    GradientButton *m_back;
    HoverLabel *m_address;
    QrCodeView *m_qr;
};
}
