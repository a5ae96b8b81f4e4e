/* Runs one foreign-architecture program (PROGRAM) under qemu-user (QEMU), with
 * the foreign libraries from ROOT; all three are fixed when this is built.
 *
 * Preloads (LD_PRELOAD, and RITORNEL_PD_PRELOAD, which the instrumented tests
 * set so that the host's own tools never see a foreign library) are meant for
 * the foreign program: they reach it through qemu's -E and are taken out of
 * the host environment. This launcher is linked statically, so the host's
 * loader never reads them either. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static char *joined_preloads(void)
{
    const char *parts[] = {getenv("RITORNEL_PD_PRELOAD"), getenv("LD_PRELOAD")};
    size_t length = sizeof "LD_PRELOAD=";
    for (int i = 0; i < 2; ++i)
        if (parts[i]) length += strlen(parts[i]) + 1;
    char *value = malloc(length);
    if (!value) return NULL;
    strcpy(value, "LD_PRELOAD=");
    int any = 0;
    for (int i = 0; i < 2; ++i) {
        if (!parts[i] || !*parts[i]) continue;
        if (any) strcat(value, ":");
        strcat(value, parts[i]);
        any = 1;
    }
    return any ? value : NULL;
}

int main(int argc, char **argv)
{
    char *preload = joined_preloads();
    unsetenv("LD_PRELOAD");
    unsetenv("RITORNEL_PD_PRELOAD");
    char **args = calloc((size_t)argc + 7, sizeof *args);
    if (!args) return 127;
    int n = 0;
    args[n++] = QEMU;
    args[n++] = "-L";
    args[n++] = ROOT;
    if (preload) {
        args[n++] = "-E";
        args[n++] = preload;
    }
    args[n++] = PROGRAM;
    for (int i = 1; i < argc; ++i) args[n++] = argv[i];
    execv(QEMU, args);
    perror(QEMU);
    return 127;
}
