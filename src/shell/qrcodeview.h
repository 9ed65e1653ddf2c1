#pragma once
#include <QWidget>

namespace zvt {

// A QR code of a text (a web address), black on white with its quiet zone,
// as big as the widget allows; nothing for an empty text.
class QrCodeView : public QWidget {
    Q_OBJECT
public:
    explicit QrCodeView(QWidget *parent = nullptr);
    void setText(const QString &text);
    QString text() const { return m_text; }
    // The modules, row by row (true: dark); empty for no code.
    const QVector<QVector<bool>> &modules() const { return m_modules; }

protected:
    void paintEvent(QPaintEvent *) override;

private:
    QString m_text;
    QVector<QVector<bool>> m_modules;
};
}
