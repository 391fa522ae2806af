#pragma once
// Brazilian Portuguese whatever the machine's locale: the day and month
// names of the date formats, and the platform layer's own messages.
namespace demo {

/// Installs the Brazilian day and month names and the Portuguese
/// translations (the library's catalog with the platform's messages, and
/// Qt's own when installed). False when the library's catalog was not found.
bool InstalaPortugues();

} // namespace demo
