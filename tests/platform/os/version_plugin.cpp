// Something to put a version block on.
extern "C" int qv_version_plugin_answer() { return 42; }
