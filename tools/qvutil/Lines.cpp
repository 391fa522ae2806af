// The line parsers and buffered output of qvutil, in a file of their own so
// that the fuzz targets can build them without the rest of the tool.
#include "Command.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace qvutil {

LineReader::LineReader(int fd, size_t block) : m_fd(fd), m_buf(block) {}

bool LineReader::fill()
{
    // Keep the unread tail, then read after it.
    if (m_begin > 0) {
        std::memmove(m_buf.data(), m_buf.data() + m_begin, m_end - m_begin);
        m_end -= m_begin;
        m_begin = 0;
    }
    while (!m_eof && m_end < m_buf.size()) {
        const ssize_t n = ::read(m_fd, m_buf.data() + m_end, m_buf.size() - m_end);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            m_error = errno;
            return false;
        }
        if (n == 0) {
            m_eof = true;
            break;
        }
        m_end += size_t(n);
        if (std::memchr(m_buf.data() + m_end - size_t(n), '\n', size_t(n)))
            break;
    }
    return true;
}

bool LineReader::next(std::string_view &piece, bool &more)
{
    for (;;) {
        const char *start = m_buf.data() + m_begin;
        const size_t avail = m_end - m_begin;
        if (const void *nl = std::memchr(start, '\n', avail)) {
            size_t len = size_t(static_cast<const char *>(nl) - start);
            m_begin += len + 1;
            if (len > 0 && start[len - 1] == '\r')
                --len;
            piece = std::string_view(start, len);
            more = false;
            return true;
        }
        if (m_eof) {
            if (avail == 0)
                return false;
            m_begin = m_end;
            size_t len = avail;
            if (start[len - 1] == '\r')
                --len;
            piece = std::string_view(start, len);
            more = false;
            return true;
        }
        if (avail == m_buf.size()) {
            // A line longer than the block: hand over all but a final "\r",
            // which may belong to the line end.
            size_t len = avail;
            if (start[len - 1] == '\r')
                --len;
            m_begin += len;
            piece = std::string_view(start, len);
            more = true;
            return true;
        }
        if (!fill() || m_error)
            return false;
    }
}

bool BufferedOutput::flush()
{
    if (!m_buf.empty()) {
        writeAll(m_buf.data(), m_buf.size());
        m_buf.clear();
    }
    return m_ok;
}

void BufferedOutput::writeAll(const char *p, size_t n)
{
    while (n > 0 && m_ok) {
        const ssize_t w = ::write(m_fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            m_ok = false;
            break;
        }
        p += w;
        n -= size_t(w);
    }
}

} // namespace qvutil
