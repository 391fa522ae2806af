#pragma once
// What the visual layer does in a program that made no QApplication: no
// window can be made there, so the call raises instead of taking the
// process down.
#include "Exceptions.h"
#include "qvglobal.h"

namespace vcl {

/// Raised where a window or the application object would be made but the
/// program has no QApplication.
class QVUTEIS_EXPORT ENoApplication : public rtl::Exception {
public:
    ENoApplication();
    ~ENoApplication() override;
};

/// Raises ENoApplication unless a QApplication exists.
QVUTEIS_EXPORT void RequireApplication();

} // namespace vcl
