/*
 * Private state: the trailing button's action and whether a custom icon is set.
 */
#pragma once
#include <QIcon>

class QAction;

class QvButtonLineEditPrivate {
public:
    QAction *action = nullptr;
    bool customIcon = false;
};
