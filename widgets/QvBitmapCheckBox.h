#pragma once
// QvBitmapCheckBox: a check box drawn with pictures.
#include "qvglobal.h"

#include <QCheckBox>
#include <QPixmap>
#include <memory>

class QvBitmapCheckBoxPrivate;

/**
 * A check box that shows a picture for each state instead of the style's
 * indicator: by default the package's own pictures (a box with a blue check
 * mark, with a question mark for the third state, and the empty box). A
 * picture twice as wide as high holds two images side by side, the second
 * shown while the check box is disabled. With tristate on, clicks cycle
 * unchecked, partially checked, checked.
 */
class QVUTEIS_EXPORT QvBitmapCheckBox : public QCheckBox {
    Q_OBJECT
    Q_PROPERTY(QPixmap checkedPixmap READ checkedPixmap WRITE setCheckedPixmap RESET resetCheckedPixmap)
    Q_PROPERTY(QPixmap uncheckedPixmap READ uncheckedPixmap WRITE setUncheckedPixmap RESET resetUncheckedPixmap)
    Q_PROPERTY(QPixmap partiallyCheckedPixmap READ partiallyCheckedPixmap WRITE setPartiallyCheckedPixmap
                   RESET resetPartiallyCheckedPixmap)
    Q_PROPERTY(bool pictureAtRight READ pictureAtRight WRITE setPictureAtRight)

public:
    explicit QvBitmapCheckBox(QWidget *parent = nullptr);
    explicit QvBitmapCheckBox(const QString &text, QWidget *parent = nullptr);
    ~QvBitmapCheckBox() override;

    /// The picture of a state; a null pixmap brings back the package's own.
    QPixmap checkedPixmap() const;
    void setCheckedPixmap(const QPixmap &pixmap);
    void resetCheckedPixmap();
    QPixmap uncheckedPixmap() const;
    void setUncheckedPixmap(const QPixmap &pixmap);
    void resetUncheckedPixmap();
    QPixmap partiallyCheckedPixmap() const;
    void setPartiallyCheckedPixmap(const QPixmap &pixmap);
    void resetPartiallyCheckedPixmap();
    /// Images in a state's picture: 2 when it is a whole multiple (2 or
    /// more) of its height wide, else 1.
    int imageCount(Qt::CheckState state) const;
    /// The picture against the right edge and the text at the left.
    bool pictureAtRight() const;
    void setPictureAtRight(bool right);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;

private:
    std::unique_ptr<QvBitmapCheckBoxPrivate> const d;
};
