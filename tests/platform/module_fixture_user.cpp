// A module that needs kb_test_gone, which its loader cannot find.
extern "C" int kb_test_gone_answer();
extern "C" int kb_test_module_answer() {
    return kb_test_gone_answer() + 1;
}
