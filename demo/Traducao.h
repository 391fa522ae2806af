#pragma once
// Brazilian Portuguese whatever the machine's locale: the day and month
// names of the date formats, and the platform layer's own messages.
namespace demo {

/// Installs the Brazilian day and month names and the Portuguese
/// translations (the platform's messages, and Qt's own when installed).
/// False when the platform's translation could not be loaded.
bool InstalaPortugues();

} // namespace demo
