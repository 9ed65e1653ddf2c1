/*
 * Turns a text into a grid of QR modules once per change, using medium error correction.
 * paintEvent draws that grid centred, with each module a whole number of pixels; when there is no
 * grid, the widget is painted all black.
 */
#include "shell/qrcodeview.h"

#include <QPainter>
#include <qrcodegen.hpp>

namespace zvt {

QrCodeView::QrCodeView(QWidget *parent) : QWidget(parent)
{
    // paintEvent covers every pixel, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void QrCodeView::setText(const QString &text)
{
    // The same text again means no new encoding and no repaint.
    if (text == m_text)
        return;
    m_text = text;
    m_modules.clear();
    if (!text.isEmpty()) {
        const QByteArray utf8 = text.toUtf8();
        try {
            const qrcodegen::QrCode code = qrcodegen::QrCode::encodeText(utf8.constData(), qrcodegen::QrCode::Ecc::MEDIUM);
            for (int y = 0; y < code.getSize(); ++y) {
                QVector<bool> row(code.getSize());
                for (int x = 0; x < code.getSize(); ++x)
                    row[x] = code.getModule(x, y);
                m_modules.append(row);
            }
        } catch (const std::exception &) {
            m_modules.clear(); // too long for a QR code: none
        }
    }
    update();
}

void QrCodeView::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    if (m_modules.isEmpty()) {
        p.fillRect(rect(), Qt::black);
        return;
    }
    p.fillRect(rect(), Qt::white);
    // Whole pixels a module, a quiet zone of four modules around.
    const int count = int(m_modules.size()) + 8;
    // Example: 29 modules plus 8 for the quiet zone make 37. A 300-pixel widget gives 8 pixels a
    // module, a grid 232 pixels wide and a left offset of 34.
    const int module = qMax(1, qMin(width(), height()) / count);
    const int left = (width() - module * int(m_modules.size())) / 2;
    const int top = (height() - module * int(m_modules.size())) / 2;
    for (int y = 0; y < m_modules.size(); ++y)
        for (int x = 0; x < m_modules.size(); ++x)
            if (m_modules[y][x])
                p.fillRect(left + x * module, top + y * module, module, module, Qt::black);
}
}
