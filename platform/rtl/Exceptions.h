#pragma once
#include "qvglobal.h"

#include <QByteArray>
#include <QString>
#include <exception>

namespace rtl {

/// Root of every exception the library raises; carries a readable message.
class QVUTEIS_EXPORT Exception : public std::exception {
public:
    explicit Exception(const QString &message);
    ~Exception() override;
    const QString &Message() const { return m_message; }
    void SetMessage(const QString &message);
    const char *what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_message;
    QByteArray m_utf8;
};

/// Text that is no integer, no number or no date.
class QVUTEIS_EXPORT EConvertError : public Exception {
public:
    using Exception::Exception;
};

/// Failure of a file operation; ErrorCode is the system's errno where known.
class QVUTEIS_EXPORT EInOutError : public Exception {
public:
    explicit EInOutError(const QString &message, int errorCode = 0)
        : Exception(message), m_errorCode(errorCode) {}
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

/// Failure reported by an operating-system call.
class QVUTEIS_EXPORT EOSError : public Exception {
public:
    explicit EOSError(const QString &message, int errorCode = 0)
        : Exception(message), m_errorCode(errorCode) {}
    int ErrorCode() const { return m_errorCode; }

private:
    int m_errorCode;
};

/// Floating-point failures.
class QVUTEIS_EXPORT EMathError : public Exception {
public:
    using Exception::Exception;
};
class QVUTEIS_EXPORT EInvalidOp : public EMathError {
public:
    using EMathError::EMathError;
};
class QVUTEIS_EXPORT EZeroDivide : public EMathError {
public:
    using EMathError::EMathError;
};
class QVUTEIS_EXPORT EOverflow : public EMathError {
public:
    using EMathError::EMathError;
};

/// Integer overflow / range failures.
class QVUTEIS_EXPORT EIntError : public Exception {
public:
    using Exception::Exception;
};

/// Bad argument to a list or container operation.
class QVUTEIS_EXPORT EListError : public Exception {
public:
    using Exception::Exception;
};

/// Message of the system's error code (strerror text).
QVUTEIS_EXPORT QString SysErrorMessage(int errorCode);

} // namespace rtl
