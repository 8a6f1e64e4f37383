// The entry point of the test programs that open a window (label "gl"), in place of
// GoogleTest's own.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    // The tests keep their window in objects that live until the program ends
    // (GlEnvironment's, a suite's); their destructors delete the GL context and the
    // SDL window at exit. SDL's video is ended after them: registered before any of
    // them exists, this runs after their destructors. Closing the display connection
    // is what makes the software driver (llvmpipe) release its screen and end its
    // worker threads; left running, those threads are still there when the leak
    // checker stops every thread at exit, and on a busy machine that stop can fail
    // in the checker itself.
    std::atexit(SDL_Quit);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
