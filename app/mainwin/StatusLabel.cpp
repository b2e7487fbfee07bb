/*
 * Draws the label's text cut to the contents width with an ellipsis, and keeps a tooltip holding
 * the whole text only while the text is cut.
 */
#include "app/mainwin/StatusLabel.h"

#include <QPainter>
#include <QStyle>

TStatusLabel::TStatusLabel(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
}

QString TStatusLabel::ShownText() const
{
    return fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width());
}

QSize TStatusLabel::minimumSizeHint() const
{
    // Any width down to the set minimum: a long text is cut, not the bar
    // widened.
    return {minimumWidth(), QLabel::minimumSizeHint().height()};
}

void TStatusLabel::paintEvent(QPaintEvent*)
{
    const QString shown = ShownText();
    // The tooltip is empty while the text fits; it is compared first so that an unchanged tooltip
    // is not set again on each paint.
    const QString tip = shown == text() ? QString() : text();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), shown, foregroundRole());
}
