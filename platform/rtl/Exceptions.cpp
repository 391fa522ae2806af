#include "Exceptions.h"

#include <cstring>

namespace rtl {

Exception::Exception(const QString &message) : m_message(message), m_utf8(message.toUtf8()) {}
Exception::~Exception() = default;

void Exception::SetMessage(const QString &message)
{
    m_message = message;
    m_utf8 = message.toUtf8();
}

QString SysErrorMessage(int errorCode)
{
    return QString::fromLocal8Bit(std::strerror(errorCode));
}

} // namespace rtl
