// The master files (see portfolio/master_files.h).  First version: the
// interface only.
#include "portfolio/master_files.h"

namespace orx {

int message_line(MasterResult) { return 0; }
std::string_view result_text(MasterResult) { return ""; }
void reset_master_state(PortfolioState&) {}
int compute_capacities(PortfolioState&) { return 0; }
int load_master_lists(PortfolioState&) { return 0; }
MasterResult load_portfolios(PortfolioState&) { return MasterResult::ok; }
MasterResult load_securities(PortfolioState&) { return MasterResult::ok; }
MasterResult load_accounts(PortfolioState&) { return MasterResult::ok; }
MasterResult load_holdings(PortfolioState&) { return MasterResult::ok; }
std::string portfolio_file_name(std::string_view, std::string_view) { return ""; }
int write_portfolio(PortfolioState&, const PortfolioRecord&) { return -1; }
int write_security_header(PortfolioState&) { return -1; }
std::optional<SecurityRecord> read_security(PortfolioState&, int) { return std::nullopt; }
int write_security(PortfolioState&, const SecurityRecord&) { return -1; }
int write_holding(PortfolioState&, int, const HoldingRecord&) { return -1; }
std::optional<HoldingRecord> read_holding(PortfolioState&, int, int) { return std::nullopt; }
int write_cash_header(PortfolioState&) { return -1; }
int write_account(PortfolioState&, const AccountRecord&) { return -1; }
MasterResult validate_security(const PortfolioState&, const SecurityRecord&) { return MasterResult::ok; }
bool security_table_full(const PortfolioState&) { return false; }
MasterResult add_security(PortfolioState&, SecurityRecord) { return MasterResult::file_error; }
MasterResult change_security(PortfolioState&, int, SecurityRecord) { return MasterResult::file_error; }
MasterResult delete_security(PortfolioState&, int) { return MasterResult::file_error; }
int find_security(const PortfolioState&, std::string_view) { return -1; }
int security_lower_bound(const PortfolioState&, std::string_view) { return 0; }
int select_security(PortfolioState&, int) { return -1; }
const SecurityRecord* current_security_record(const PortfolioState&) { return nullptr; }
HoldingRecord* current_holding_record(PortfolioState&) { return nullptr; }
int write_current_holding(PortfolioState&) { return -1; }
MasterResult verify_security_list(PortfolioState&) { return MasterResult::ok; }
MasterResult validate_portfolio(const PortfolioRecord&) { return MasterResult::ok; }
bool portfolio_table_full(const PortfolioState&) { return false; }
MasterResult add_portfolio(PortfolioState&, PortfolioRecord) { return MasterResult::file_error; }
MasterResult delete_portfolio(PortfolioState&, int) { return MasterResult::file_error; }
MasterResult change_portfolio(PortfolioState&, int, PortfolioRecord) { return MasterResult::file_error; }
MasterResult select_portfolio(PortfolioState&, int) { return MasterResult::file_error; }
int find_portfolio(const PortfolioState&, std::string_view) { return -1; }
std::string current_portfolio_code(const PortfolioState&) { return ""; }
int create_type_table(PortfolioState&, std::string_view) { return -1; }
int load_type_table(PortfolioState&) { return -1; }
int save_type_table(PortfolioState&) { return -1; }
int find_type(const PortfolioState&, std::string_view) { return -1; }
bool account_table_full(const PortfolioState&) { return false; }
MasterResult add_account(PortfolioState&, AccountRecord) { return MasterResult::file_error; }
MasterResult delete_account(PortfolioState&, int) { return MasterResult::file_error; }
MasterResult change_account(PortfolioState&, int, AccountRecord) { return MasterResult::file_error; }
int find_account(const PortfolioState&, std::string_view) { return -1; }

}  // namespace orx
