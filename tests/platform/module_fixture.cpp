// A library for the module loader's test.
extern "C" int kb_test_gone_answer() {
    return 42;
}
