#include "mariadbnamecheck.h"

#include <dlfcn.h>
#include <errmsg.h>
#include <mysql.h>
#include <mysql/plugin_auth.h>

#include <cstdarg>
#include <cstdio>

namespace {

using Connect = MYSQL *(STDCALL *)(MYSQL *, const char *, const char *, const char *, const char *, unsigned int,
                                   const char *, unsigned long);
using GetOption = int (*)(MYSQL *, enum mysql_option, void *, ...);
using SetOption = int(STDCALL *)(MYSQL *, enum mysql_option, const void *);
using ClientVersion = unsigned long(STDCALL *)();

// A login method as the library takes one (mysql/client_plugin.h, which
// Debian ships without the header it includes).
struct AuthenticationPlugin {
    int type;
    unsigned int interfaceVersion;
    const char *name;
    const char *author;
    const char *description;
    unsigned int version[3];
    const char *license;
    void *api;
    int (*init)(char *, size_t, int, va_list);
    int (*deinit)();
    int (*options)(const char *, const void *);
    int (*authenticateUser)(MYSQL_PLUGIN_VIO *, MYSQL *);
};
constexpr int authenticationPluginType = 2;
constexpr unsigned int authenticationPluginInterface = 0x0100;
using RegisterPlugin = void *(STDCALL *)(MYSQL *, AuthenticationPlugin *);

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

// The library's own words when it refuses a server in clear for a checked
// certificate, so that both refusals read alike.
const char noTls[] = "TLS/SSL error: SSL is required, but the server does not support it";

// Runs as the first login method, once the server's greeting is read and
// before anything is sent: the library refuses a server in clear only when
// it is to check the certificate, and MYSQL_OPT_SSL_ENFORCE does not change
// that (libmariadb 3.3). Over TLS it sends the login with no proof, which
// makes the server name the account's own method.
int requireTls(MYSQL_PLUGIN_VIO *vio, MYSQL *mysql)
{
    if (!(mysql->server_capabilities & CLIENT_SSL)) {
        mysql->net.last_errno = CR_SSL_CONNECTION_ERROR;
        std::snprintf(mysql->net.sqlstate, sizeof mysql->net.sqlstate, "%s", "HY000");
        std::snprintf(mysql->net.last_error, sizeof mysql->net.last_error, "%s", noTls);
        return CR_ERROR;
    }
    return vio->write_packet(vio, nullptr, 0) ? CR_ERROR : CR_OK;
}

const char requireTlsName[] = "cardine_require_tls";

AuthenticationPlugin requireTlsPlugin = {
    authenticationPluginType,
    authenticationPluginInterface,
    requireTlsName,
    "Cardine",
    "Refuses a server that offers no TLS before the login is sent",
    {1, 0, 0},
    "",
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    requireTls,
};

// The plugin reads the connection's fields as MariaDB Connector/C 3 lays
// them out (mysql.h): with another client library it is left out.
bool registerRequireTls(MYSQL *mysql)
{
    static const bool registered = [mysql] {
        const auto version = reinterpret_cast<ClientVersion>(clientSymbol("mysql_get_client_version"));
        const auto add = reinterpret_cast<RegisterPlugin>(clientSymbol("mysql_client_register_plugin"));
        if (!version || !add || version() < 30000 || version() >= 40000)
            return false;
        return add(mysql, &requireTlsPlugin) != nullptr;
    }();
    return registered;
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
    // Cardine gives a CA file only when the server is to be verified, and
    // a cipher list only when TLS is required without it.
    const char *ca = nullptr;
    const char *cipher = nullptr;
    if (getOption && setOption && getOption(mysql, MYSQL_OPT_SSL_CA, &ca) == 0 && ca && *ca) {
        // Also makes the library refuse a server in clear before the login.
        const my_bool on = 1;
        setOption(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    } else if (getOption && setOption && getOption(mysql, MYSQL_OPT_SSL_CIPHER, &cipher) == 0 && cipher && *cipher
               && registerRequireTls(mysql)) {
        setOption(mysql, MYSQL_DEFAULT_AUTH, requireTlsName);
    }
    return connect(mysql, host, user, password, database, port, socket, flags);
}

bool MariaDbNameCheck::isActive()
{
    static const bool active =
        dlsym(RTLD_DEFAULT, "mysql_real_connect") == reinterpret_cast<void *>(&mysql_real_connect);
    return active;
}
