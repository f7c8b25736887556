// Stands in for the updater in tests: started in its own folder, it leaves the file
// "updater-ran" there and ends. A real program (not a script), so that Windows' shell can start
// it the way it starts the real updater.
#include <fstream>

int main()
{
    std::ofstream("updater-ran") << "ran\n";
    return 0;
}
