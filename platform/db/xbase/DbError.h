#pragma once
// The error of the data layer, raised by the engine and the datasets alike.
#include "Exceptions.h"
#include "qvglobal.h"

namespace db {

/// Errors of the data layer.
class QVUTEIS_EXPORT EDatabaseError : public rtl::Exception {
public:
    using rtl::Exception::Exception;
};

} // namespace db
