/* A small library for the loader tests: one function to find by name. */
__attribute__((visibility("default"))) int zt_loader_sample_answer(void)
{
    return 42;
}
