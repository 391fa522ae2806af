// Registers the layer's classes and named integer values for form
// descriptions, where the description reader is part of the build.
#include "Buttons.h"
#include "Calendar.h"
#include "Dialogs.h"
#include "ExtCtrls.h"
#include "Forms.h"
#include "Mask.h"
#include "Menus.h"
#include "StdCtrls.h"

#include "ClassRegistry.h"
#include "FormDescription.h"

#include <QDebug>

namespace {

const bool registered = classes::RegisterUnit("vcl", [] {
    classes::RegisterClasses({
        &vcl::TWinControl::staticMetaObject, &vcl::TGraphicControl::staticMetaObject,
        &vcl::TCustomControl::staticMetaObject, &vcl::TForm::staticMetaObject,
        &vcl::TMessageForm::staticMetaObject, &vcl::TLabel::staticMetaObject,
        &vcl::TStaticText::staticMetaObject, &vcl::TEdit::staticMetaObject, &vcl::TMemo::staticMetaObject,
        &vcl::TCustomMaskEdit::staticMetaObject, &vcl::TMaskEdit::staticMetaObject,
        &vcl::TCalendar::staticMetaObject,
        &vcl::TButton::staticMetaObject, &vcl::TCheckBox::staticMetaObject,
        &vcl::TRadioButton::staticMetaObject, &vcl::TPanel::staticMetaObject,
        &vcl::TImage::staticMetaObject, &vcl::TTimer::staticMetaObject,
        &vcl::TBitBtn::staticMetaObject, &vcl::TSpeedButton::staticMetaObject,
        &vcl::TMainMenu::staticMetaObject, &vcl::TPopupMenu::staticMetaObject,
        &vcl::TMenuItem::staticMetaObject,
    });
    // Slots spell these aliases; reference parameters are matched by name.
    QMetaType::registerNormalizedTypedef("vcl::word", QMetaType::fromType<vcl::word>());
    QMetaType::registerNormalizedTypedef("vcl::TShiftState", QMetaType::fromType<vcl::TShiftState>());
    classes::RegisterIntegerIdents(QStringLiteral("TColor"), vcl::ColorIdents());
    classes::RegisterIntegerIdents(QStringLiteral("TCursor"), vcl::CursorIdents());
});

} // namespace
