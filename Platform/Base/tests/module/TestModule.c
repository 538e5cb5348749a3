/* A loadable module for the module-loading tests. */
int KdwTestModAnswer(void);

int KdwTestModAnswer(void) {
    return 42;
}
