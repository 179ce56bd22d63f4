/*
 * Binds the callbacks before WinMain, whose result becomes the exit code.
 */
#include "framework/Application.h"
#include "game/ApplicationCallbacks.h"

int main(int argc, char** argv)
{
    Ondrel::BindApplicationCallbacks();
    return WinMain(argc, argv);
}
