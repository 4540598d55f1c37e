#pragma once

#include <QColor>
#include <QQuickItem>
#include <QTextLayout>
#include <QtQml/qqmlregistration.h>

class QQuickText;

// One line of the room chat, laid out and drawn by one item: a list in a
// busy room makes and refills many rows a second, and a row of a Text, its
// anchors and a dozen bindings costs several times the layout of its words.
// A line of one colour and look (plainColor set) is laid out here once per
// change with the layout a Text would make of it, and drawn with the same
// glyph nodes, so it looks the same on every scene graph. A line of several
// looks keeps its label's markup and is drawn by a Text of its own, made
// when first needed. Authors' lines start `indent` in, beside their ignore
// cross, and the row is at least `crossSize` tall; a mirrored layout starts
// them from the right. The item is as tall as its text.
class ChatLineText : public QQuickItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString label READ label WRITE setLabel NOTIFY labelChanged REQUIRED)
    Q_PROPERTY(QString plainText READ plainText WRITE setPlainText NOTIFY plainTextChanged REQUIRED)
    // A QColor where the line is drawn as its plain text, else nothing.
    Q_PROPERTY(
        QVariant plainColor READ plainColor WRITE setPlainColor NOTIFY plainColorChanged REQUIRED)
    Q_PROPERTY(
        bool plainItalic READ plainItalic WRITE setPlainItalic NOTIFY plainItalicChanged REQUIRED)
    Q_PROPERTY(
        bool showsIgnore READ showsIgnore WRITE setShowsIgnore NOTIFY showsIgnoreChanged REQUIRED)
    Q_PROPERTY(qreal textSize READ textSize WRITE setTextSize NOTIFY textSizeChanged)
    // The colour of a label's text where its markup names none.
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY labelColorChanged)
    Q_PROPERTY(qreal lineWidth READ lineWidth WRITE setLineWidth NOTIFY lineWidthChanged)
    Q_PROPERTY(qreal indent READ indent WRITE setIndent NOTIFY indentChanged)
    Q_PROPERTY(qreal crossSize READ crossSize WRITE setCrossSize NOTIFY crossSizeChanged)
    Q_PROPERTY(bool mirrored READ mirrored WRITE setMirrored NOTIFY mirroredChanged)
    // Where the text's lines are laid out, in the item.
    Q_PROPERTY(QRectF textRect READ textRect NOTIFY textRectChanged)

public:
    explicit ChatLineText(QQuickItem* parent = nullptr);
    ~ChatLineText() override;

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    QString plainText() const { return m_plainText; }
    void setPlainText(const QString& text);
    QVariant plainColor() const;
    void setPlainColor(const QVariant& color);
    bool plainItalic() const { return m_plainItalic; }
    void setPlainItalic(bool italic);
    bool showsIgnore() const { return m_showsIgnore; }
    void setShowsIgnore(bool shows);
    qreal textSize() const { return m_textSize; }
    void setTextSize(qreal size);
    QColor labelColor() const { return m_labelColor; }
    void setLabelColor(const QColor& color);
    qreal lineWidth() const { return m_lineWidth; }
    void setLineWidth(qreal width);
    qreal indent() const { return m_indent; }
    void setIndent(qreal indent);
    qreal crossSize() const { return m_crossSize; }
    void setCrossSize(qreal size);
    bool mirrored() const { return m_mirrored; }
    void setMirrored(bool mirrored);
    QRectF textRect() const { return m_textRect; }

    // The plain line's laid-out text, for tests; empty for a label.
    const QTextLayout& layout() const { return m_layout; }

signals:
    void labelChanged();
    void plainTextChanged();
    void plainColorChanged();
    void plainItalicChanged();
    void showsIgnoreChanged();
    void textSizeChanged();
    void labelColorChanged();
    void lineWidthChanged();
    void indentChanged();
    void crossSizeChanged();
    void mirroredChanged();
    void textRectChanged();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    QSGNode* updatePaintNode(QSGNode* oldNode, UpdatePaintNodeData*) override;

private:
    bool plain() const { return m_plainColor.isValid(); }
    // Lays the line out again, now, if what it shows or where has changed
    // (the list reads a row's height as soon as it has set its roles).
    void relayout();
    // Each returns the height of its text.
    qreal layOutPlain(qreal width);
    qreal layOutLabel(qreal width);

    QString m_label;
    QString m_plainText;
    QColor m_plainColor;
    bool m_plainItalic = false;
    bool m_showsIgnore = false;
    qreal m_textSize = 18;
    QColor m_labelColor = Qt::black;
    qreal m_lineWidth = 320;
    qreal m_indent = 0;
    qreal m_crossSize = 0;
    bool m_mirrored = false;

    QTextLayout m_layout;
    QRectF m_textRect;
    QQuickText* m_labelText = nullptr; // made for the first label
    bool m_contentChanged = true;      // what the next frame draws
};
