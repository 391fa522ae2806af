// A program built without a version block.
extern "C" int qv_version_plugin_answer();
int main() { return qv_version_plugin_answer() == 42 ? 0 : 1; }
