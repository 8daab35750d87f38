/*
 * Starts the program by handing argc and argv to tw::runApplication.
 */
#include "app/application.h"

int main(int argc, char **argv)
{
    return tw::runApplication(argc, argv);
}
