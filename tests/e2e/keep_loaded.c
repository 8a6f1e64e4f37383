/* Preloaded into the game by the end-to-end scripts of a sanitizer build, never
 * linked into it. When the game quits, SDL and the graphics driver close libraries
 * they opened at run time. Blocks those libraries keep for their whole life are then
 * pointed at only from memory that is gone, so the leak checker, which runs after
 * that, reports them as leaks, and by code it can no longer name: no suppression by
 * library name can match them, and every game would be reported as leaking. With
 * dlclose a no-op every library stays mapped until the process ends: what it keeps is
 * still reachable, what it leaks carries its name for tests/lsan.supp, and the
 * game's own leaks show as before. */
int dlclose(void* handle) {
    (void)handle;
    return 0;
}
