/*
 * Lays out and draws one chat line in either of two ways, chosen by whether the plain colour is
 * valid. Property setters store their value, notify, and call relayout() where the change can move
 * or resize the text. relayout() works out the line's width and place, hands the width to
 * layOutPlain() or layOutLabel(), and publishes the resulting rectangle and implicit height. A
 * plain line is then drawn by updatePaintNode() from m_layout, while a label is drawn by the child
 * Text.
 */
#include "ChatLineText.h"

#include <QtQuick/private/qquickaccessibleattached_p.h>
#include <QtQuick/private/qquicktext_p.h>
#include <QtQuick/private/qquicktextnode_p.h>

#include <algorithm>
#include <cmath>

ChatLineText::ChatLineText(QQuickItem* parent)
    : QQuickItem(parent) {
    // Without this flag the scene graph does not call updatePaintNode().
    setFlag(ItemHasContents);
    // The glyphs are drawn from the layout after it is made.
    m_layout.setCacheEnabled(true);
}

ChatLineText::~ChatLineText() = default;

void ChatLineText::setLabel(const QString& label) {
    if (label == m_label) {
        return;
    }
    m_label = label;
    emit labelChanged();
    // While the line is plain the label is only stored; layOutLabel() reads it if the plain colour
    // is later cleared.
    if (!plain()) {
        relayout();
    }
}

void ChatLineText::setPlainText(const QString& text) {
    if (text == m_plainText) {
        return;
    }
    m_plainText = text;
    emit plainTextChanged();
    if (plain()) {
        relayout();
    }
}

QVariant ChatLineText::plainColor() const {
    return plain() ? QVariant(m_plainColor) : QVariant();
}

void ChatLineText::setPlainColor(const QVariant& color) {
    const QColor next = color.isValid() ? color.value<QColor>() : QColor();
    if (next == m_plainColor) {
        return;
    }
    const bool wasPlain = plain();
    m_plainColor = next;
    emit plainColorChanged();
    // Gaining or losing the colour switches between the two ways of drawing, which needs a new
    // layout. A mere change of colour moves no glyph, so a repaint with the new m_plainColor is
    // enough.
    if (plain() != wasPlain) {
        relayout();
    } else {
        update();
    }
}

void ChatLineText::setPlainItalic(bool italic) {
    if (italic == m_plainItalic) {
        return;
    }
    m_plainItalic = italic;
    emit plainItalicChanged();
    relayout();
}

void ChatLineText::setShowsIgnore(bool shows) {
    if (shows == m_showsIgnore) {
        return;
    }
    m_showsIgnore = shows;
    emit showsIgnoreChanged();
    relayout();
}

void ChatLineText::setTextSize(qreal size) {
    if (size == m_textSize) {
        return;
    }
    m_textSize = size;
    emit textSizeChanged();
    relayout();
}

void ChatLineText::setLabelColor(const QColor& color) {
    if (color == m_labelColor) {
        return;
    }
    m_labelColor = color;
    emit labelColorChanged();
    if (m_labelText) {
        m_labelText->setColor(color);
    }
}

void ChatLineText::setLineWidth(qreal width) {
    if (width == m_lineWidth) {
        return;
    }
    m_lineWidth = width;
    emit lineWidthChanged();
    relayout();
}

void ChatLineText::setIndent(qreal indent) {
    if (indent == m_indent) {
        return;
    }
    m_indent = indent;
    emit indentChanged();
    relayout();
}

void ChatLineText::setCrossSize(qreal size) {
    if (size == m_crossSize) {
        return;
    }
    m_crossSize = size;
    emit crossSizeChanged();
    relayout();
}

void ChatLineText::setMirrored(bool mirrored) {
    if (mirrored == m_mirrored) {
        return;
    }
    m_mirrored = mirrored;
    emit mirroredChanged();
    relayout();
}

void ChatLineText::componentComplete() {
    QQuickItem::componentComplete();
    relayout();
}

void ChatLineText::geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) {
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    // A new height alone does not alter the wrapping, and relayout() itself can change the height
    // through the implicit height.
    if (newGeometry.width() != oldGeometry.width()) {
        relayout();
    }
}

void ChatLineText::relayout() {
    // Setters also run while the item is being created; waiting for componentComplete() makes one
    // first layout from the full set of properties.
    if (!isComponentComplete()) {
        return;
    }
    // Where a Text anchored at the row's start, `start` in, would be.
    const qreal start = m_showsIgnore ? m_indent : 0;
    // With width 300, indent 20 and m_lineWidth 320, a line with a cross gets min(320, 280) = 280.
    // An item narrower than the indent gives 0, not a negative width.
    const qreal lineWidth = std::max<qreal>(0, std::min(m_lineWidth, width() - start));
    const qreal textHeight = plain() ? layOutPlain(lineWidth) : layOutLabel(lineWidth);
    // Mirrored, the indent is kept free on the right: width 300, start 20 and line width 200 put
    // the text at x = 80, ending at 280.
    const qreal x = m_mirrored ? width() - start - lineWidth : start;
    const QRectF rect(x, 0, lineWidth, textHeight);
    if (m_labelText) {
        m_labelText->setX(x);
    }
    if (rect != m_textRect) {
        m_textRect = rect;
        emit textRectChanged();
    }
    setImplicitHeight(std::max(textHeight, m_showsIgnore ? m_crossSize : 0));
    update();
}

qreal ChatLineText::layOutPlain(qreal width) {
    // The Text is kept for a later label, but hidden and emptied so that it does not draw over the
    // plain line.
    if (m_labelText && m_labelText->isVisible()) {
        m_labelText->setVisible(false);
        m_labelText->setText(QString());
    }
    // What a Text with this font, Text.Wrap and its own alignment makes.
    QFont font;
    font.setPixelSize(int(m_textSize));
    font.setBold(true);
    font.setItalic(m_plainItalic);
    QString text = m_plainText;
    // QTextLayout breaks a line at LineSeparator, not at a newline character.
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextOption option;
    option.setAlignment(text.isRightToLeft() ? Qt::AlignRight : Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    option.setUseDesignMetrics(true);
    m_layout.setFont(font);
    m_layout.setTextOption(option);
    m_layout.setText(text);
    m_layout.beginLayout();
    qreal height = 0;
    // createLine() returns an invalid line once the text is used up. Each line needs its width
    // before its height is read, and the heights add up to the next line's y.
    for (QTextLine line = m_layout.createLine(); line.isValid(); line = m_layout.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, height));
        height += line.height();
    }
    m_layout.endLayout();
    // Rounded up to a whole pixel: three lines of 20.4 make 61.2, so 62 is returned.
    return std::ceil(height);
}

qreal ChatLineText::layOutLabel(qreal width) {
    m_layout.clearLayout();
    m_layout.setText(QString());
    if (!m_labelText) {
        // As a child of this item the Text is drawn with it and deleted with it.
        m_labelText = new QQuickText(this);
        m_labelText->setTextFormat(QQuickText::StyledText);
        m_labelText->setWrapMode(QQuickText::Wrap);
        m_labelText->setColor(m_labelColor);
        // The row is read, as its plain text.
        if (auto* accessible = qobject_cast<QQuickAccessibleAttached*>(
                qmlAttachedPropertiesObject<QQuickAccessibleAttached>(m_labelText, true))) {
            accessible->setIgnored(true);
        }
    }
    QFont font;
    font.setPixelSize(int(m_textSize));
    font.setItalic(m_plainItalic);
    m_labelText->setFont(font);
    m_labelText->setWidth(width);
    m_labelText->setText(m_label);
    m_labelText->setVisible(true);
    // Read last, since the wrapped height depends on the font, width and text set above.
    return m_labelText->implicitHeight();
}

QSGNode* ChatLineText::updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) {
    if (!plain() || m_layout.lineCount() == 0) {
        // A line that has become a label, or has no lines laid out, must lose its old glyphs;
        // returning null leaves the item without a node.
        delete oldNode;
        return nullptr;
    }
    auto* node = static_cast<QQuickTextNode*>(oldNode);
    if (!node) {
        node = new QQuickTextNode(this);
    }
    // The node is reused between frames, so the earlier glyphs go first; otherwise the new ones
    // would be added on top of them.
    node->deleteContent();
    node->addTextLayout(m_textRect.topLeft(), &m_layout, m_plainColor);
    return node;
}
