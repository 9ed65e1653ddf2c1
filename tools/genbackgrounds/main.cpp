// Draws the background pictures shipped with the program (data/BACKGROUNDS).
// Run once by hand: zvt-genbackgrounds OUTDIR. The results are committed, so
// building the program does not need this tool.
#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <cmath>

namespace {
// All four pictures share this size, and every drawing places things in these pixel units.
const int W = 1024, H = 768;

// Fills r with a cols×rows chessboard, white in the top-left cell; the cell sizes are fractional,
// so r need not divide evenly.
void checker(QPainter &p, QRectF r, int cols, int rows)
{
    const double cw = r.width() / cols, ch = r.height() / rows;
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < cols; ++x)
            p.fillRect(QRectF(r.x() + x * cw, r.y() + y * ch, cw, ch), ((x + y) % 2) ? Qt::black : Qt::white);
}

// An ellipse around (cx, cy) whose radius is scaled by 1 + wobble·sin(3a), giving three bulges.
// Wobble 0 is a plain ellipse, and 0.12 swings the radius between 0.88 and 1.12 times; point 360
// lands on point 0, closing the loop.
QPainterPath trackPath(double cx, double cy, double rx, double ry, double wobble)
{
    QPainterPath path;
    for (int i = 0; i <= 360; ++i) {
        const double a = i * M_PI / 180.0;
        const double r = 1.0 + wobble * std::sin(3 * a);
        const QPointF pt(cx + rx * r * std::cos(a), cy + ry * r * std::sin(a));
        if (i == 0)
            path.moveTo(pt);
        else
            path.lineTo(pt);
    }
    return path;
}

QImage track(QColor sky, QColor grass, double wobble)
{
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Lighter grass at the centre fades towards the sky colour, reached at a radius of 0.75·W =
    // 768 px.
    QRadialGradient bg(W / 2, H / 2, W * 0.75);
    bg.setColorAt(0, grass.lighter(130));
    bg.setColorAt(1, sky);
    p.fillRect(img.rect(), bg);
    const QPainterPath path = trackPath(W / 2, H / 2 + 20, W * 0.36, H * 0.30, wobble);
    // kerbs, asphalt, lane lines
    QPen kerb(QColor(200, 20, 20), 150, Qt::DashLine, Qt::FlatCap, Qt::RoundJoin);
    // Dash lengths count in pen widths: 0.15·150 = 22.5 px of red, then 22.5 px of gap over the
    // white stroke beneath.
    kerb.setDashPattern({0.15, 0.15});
    // Stroke order matters: white 150 px, red dashes, then 130 px of asphalt on top, leaving 10 px
    // of red-and-white kerb on each side.
    p.strokePath(path, QPen(Qt::white, 150, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.strokePath(path, kerb);
    p.strokePath(path, QPen(QColor(45, 45, 50), 130, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
    p.strokePath(path, QPen(QColor(230, 230, 230, 180), 3, Qt::DashLine));
    QPen slot(QColor(15, 15, 15), 4);
    // Two dark slots about 30 px either side of the centre line, inside the asphalt's 65 px half
    // width.
    p.strokePath(trackPath(W / 2, H / 2 + 20, W * 0.36 - 30, H * 0.30 - 30, wobble), slot);
    p.strokePath(trackPath(W / 2, H / 2 + 20, W * 0.36 + 30, H * 0.30 + 30, wobble), slot);
    // The finish squares lie across the track at its rightmost point (angle 0, where sin(3a) is
    // 0). They are 130 px wide like the asphalt, with 10×2 squares.
    checker(p, QRectF(W / 2 + W * 0.36 * (1 + wobble * 0) - 65, H / 2 + 10, 130, 24), 10, 2);
    return img;
}

// A chequered flag of 48 px squares, each corner shifted by sine offsets so the grid looks
// rippled, then darkened towards top and bottom.
QImage flagWave()
{
    QImage img(W, H, QImage::Format_RGB32);
    img.fill(QColor(20, 20, 28));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    const int cell = 48;
    // Starting at -2 and running 3 cells past the edge keeps the borders covered despite offsets
    // of up to 18 px sideways and 14 px down.
    for (int y = -2; y < H / cell + 3; ++y)
        for (int x = -2; x < W / cell + 3; ++x) {
            const double dx = 18 * std::sin((y * cell) / 90.0 + x * 0.3);
            const double dy = 14 * std::sin((x * cell) / 110.0);
            QPolygonF q;
            q << QPointF(x * cell + dx, y * cell + dy) << QPointF((x + 1) * cell + dx, y * cell + dy)
              << QPointF((x + 1) * cell + dx, (y + 1) * cell + dy) << QPointF(x * cell + dx, (y + 1) * cell + dy);
            const int shade = 60 + static_cast<int>(40 * std::sin(x * 0.4 + y * 0.2));
            p.setPen(Qt::NoPen);
            // Shade runs 20..100, so dark squares range from 20 to 100 grey and light ones from
            // 220 + 20/8 = 222 to 220 + 100/8 = 232.
            p.setBrush(((x + y) % 2) ? QColor(shade, shade, shade) : QColor(220 + shade / 8, 220 + shade / 8, 220 + shade / 8));
            p.drawPolygon(q);
        }
    QLinearGradient vignette(0, 0, 0, H);
    vignette.setColorAt(0, QColor(0, 0, 0, 150));
    vignette.setColorAt(0.5, QColor(0, 0, 0, 40));
    vignette.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(img.rect(), vignette);
    return img;
}

// Five red lamps 150 px apart, centred on the width (212 + 2·150 = 512). Each is a 120 px glow
// behind a 42 px lamp, above a road from y 560 with white dashes.
QImage lights()
{
    QImage img(W, H, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient bg(0, 0, 0, H);
    bg.setColorAt(0, QColor(8, 10, 30));
    bg.setColorAt(1, QColor(60, 10, 10));
    p.fillRect(img.rect(), bg);
    for (int i = 0; i < 5; ++i) {
        const QPointF c(212 + i * 150, 300);
        QRadialGradient glow(c, 120);
        glow.setColorAt(0, QColor(255, 40, 30, 200));
        glow.setColorAt(1, QColor(255, 0, 0, 0));
        p.setBrush(glow);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 120, 120);
        p.setBrush(QColor(255, 60, 40));
        p.drawEllipse(c, 42, 42);
    }
    p.fillRect(QRectF(0, 560, W, 208), QColor(30, 30, 34));
    // Dashes 44 px long every 80 px.
    for (int x = 0; x < W; x += 80)
        p.fillRect(QRectF(x, 650, 44, 8), QColor(230, 230, 230));
    return img;
}
}

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    // Without an argument, the pictures go to the current directory.
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(".");
    // The &= still runs every save after one fails, and the exit status is 1 if any save failed.
    bool ok = true;
    ok &= track(QColor(10, 30, 12), QColor(40, 110, 40), 0.0).save(out + "/track_green.jpg", "JPG", 88);
    ok &= track(QColor(30, 20, 8), QColor(150, 110, 50), 0.12).save(out + "/track_desert.jpg", "JPG", 88);
    ok &= flagWave().save(out + "/chequered.jpg", "JPG", 88);
    ok &= lights().save(out + "/start_lights.jpg", "JPG", 88);
    return ok ? 0 : 1;
}
