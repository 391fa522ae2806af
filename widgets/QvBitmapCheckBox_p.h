/*
 * Holds the custom picture, its custom flag and image count for each of the three check states,
 * plus the right-side placement flag.
 */
#pragma once
#include <QPixmap>

class QvBitmapCheckBoxPrivate {
public:
    struct Picture {
        QPixmap pixmap;
        bool custom = false;
        int images = 1;
    };
    static void load(Picture &p, const QString &builtIn);
    static void set(Picture &p, const QPixmap &pixmap, const QString &builtIn);

    Picture checked;
    Picture unchecked;
    Picture partial;
    bool atRight = false;
};
