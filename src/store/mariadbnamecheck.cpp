#include "mariadbnamecheck.h"

#include <dlfcn.h>
#include <mysql.h>

namespace {

using Connect = MYSQL *(STDCALL *)(MYSQL *, const char *, const char *, const char *, const char *, unsigned int,
                                   const char *, unsigned long);
using GetOption = int (*)(MYSQL *, enum mysql_option, void *, ...);
using SetOption = int(STDCALL *)(MYSQL *, enum mysql_option, const void *);

// The client library is loaded with the driver, out of the program's own
// scope: asked for by name, never loaded again.
void *clientSymbol(const char *name)
{
    if (void *found = dlsym(RTLD_NEXT, name))
        return found;
    static const char *const libraries[] = {"libmariadb.so.3", "libmysqlclient.so.21", "libmysqlclient.so.18"};
    for (const char *library : libraries) {
        if (void *handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) {
            void *found = dlsym(handle, name);
            dlclose(handle);
            if (found)
                return found;
        }
    }
    return nullptr;
}

} // namespace

extern "C" MYSQL *STDCALL mysql_real_connect(MYSQL *mysql, const char *host, const char *user, const char *password,
                                              const char *database, unsigned int port, const char *socket,
                                              unsigned long flags)
{
    static const auto connect = reinterpret_cast<Connect>(clientSymbol("mysql_real_connect"));
    static const auto getOption = reinterpret_cast<GetOption>(clientSymbol("mysql_get_optionv"));
    static const auto setOption = reinterpret_cast<SetOption>(clientSymbol("mysql_options"));
    if (!connect)
        return nullptr;
    // Cardine gives a CA file only when the server is to be verified.
    const char *ca = nullptr;
    if (getOption && setOption && getOption(mysql, MYSQL_OPT_SSL_CA, &ca) == 0 && ca && *ca) {
        const my_bool on = 1;
        setOption(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
    return connect(mysql, host, user, password, database, port, socket, flags);
}

bool MariaDbNameCheck::isActive()
{
    static const bool active = dlsym(RTLD_DEFAULT, "mysql_real_connect") == reinterpret_cast<void *>(&mysql_real_connect);
    return active;
}
