#include "shell/startscreen.h"
#include "shell/clock.h"
#include "shell/controls.h"
#include "shell/datafolder.h"
#include "shell/holders.h"
#include "shell/screen.h"
#include "shell/screenmanager.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QKeyEvent>

namespace zvt {

StartScreen::StartScreen(QWidget *parent) : QWidget(parent), m_image(new Picture(this))
{
    setObjectName(QStringLiteral("start"));
    m_image->setObjectName(QStringLiteral("startbackimage"));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::black);
    setPalette(pal);
    setAutoFillBackground(true);

    Timer0.setInterval(10);
    Timer0.setSingleShot(true);
    connect(&Timer0, &QTimer::timeout, this, [this] {
        Timer0.stop();
        fade(fadeSequence(0, 255, 5, true));
        if (afterFadeIn)
            afterFadeIn();
    });
    connect(&Timer1, &QTimer::timeout, this, &StartScreen::rotateBackground);
    Timer2.setInterval(10);
    Timer2.setSingleShot(true);
    connect(&Timer2, &QTimer::timeout, this, &StartScreen::endProgram);
}

void StartScreen::setOpacity(int value)
{
    m_opacity = value;
    setWindowOpacity(value / 255.0);
    if (onOpacity)
        onOpacity(value);
}

void StartScreen::fade(const QVector<int> &steps)
{
    for (int v : steps) {
        setOpacity(v);
        if (isVisible())
            repaint();
        clock().sleepMs(10);
    }
}

void StartScreen::load(int screenWidth, int screenHeight)
{
    // 1. Random numbers seeded from the clock.
    m_random.seed(static_cast<quint32>(QDateTime::currentMSecsSinceEpoch()));
    // 3. Folders; failures are ignored.
    createDataFolders();
    // 4.-7. Opacity, scale factors, borderless full screen.
    setOpacity(255);
    ScreenManager &sm = screens();
    sm.setScreenSize(screenWidth, screenHeight);
    sm.setHost(this);
    setWindowFlag(Qt::FramelessWindowHint, true);
    setWindowTitle(QStringLiteral("ZVT - ZAZU ZOV LAPCOUNTER"));
    setGeometry(0, 0, screenWidth, screenHeight);
    // 8. The shared holders; configform loads the settings.
    resetHolders();
    loadsettings();
    // 9. Background list.
    QStringList pictures;
    const QDir dir(dataPath(QStringLiteral("BACKGROUNDS")));
    const QStringList files = dir.entryList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString &f : files) {
        if (pictures.size() >= 32001)
            break;
        pictures.append(dir.filePath(f));
    }
    tempform().backpiclist = pictures;
    m_rotation.setList(pictures);
    // 11.-12. Driver list and language texts.
    if (loadDriverList)
        loadDriverList();
    if (loadLanguage)
        loadLanguage();
    // 10. and 13. The first picture, at random, skipping what does not load.
    m_image->setGeometry(0, 0, screenWidth, screenHeight);
    const double r = random01 ? random01() : m_random.generateDouble();
    m_rotation.start(r, [this](const QString &p) { return m_image->load(p); });
    // 14.-15. Transparent until the fade-in; rotation at the interval setting.
    setOpacity(0);
    Timer1.setInterval(configform().setupdata.rotationIntervalSeconds() * 1000);
    if (!m_rotation.stopped())
        Timer1.start();
}

void StartScreen::rotateBackground()
{
    const Settings &s = configform().setupdata;
    if (s.intValue(7) == 1)
        return;
    Timer1.setInterval(s.rotationIntervalSeconds() * 1000);
    m_rotation.advance([this](const QString &p) { return m_image->load(p); });
    if (m_rotation.stopped())
        Timer1.stop();
}

void StartScreen::endProgram()
{
    Timer2.stop();
    Timer1.stop();
    fade(fadeSequence(255, 0, 5, false));
    QCoreApplication::exit(0);
}

void StartScreen::closeEvent(QCloseEvent *event)
{
    if (mayClose && !mayClose()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void StartScreen::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        const QObjectList layers = children();
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            auto *s = qobject_cast<Screen *>(*it);
            if (!s || !s->isVisible() || s->isClosing() || s->name() == QLatin1String("statuszeile"))
                continue;
            // Only the screen in front: Esc never reaches one behind it.
            if (s->escape())
                event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}
}
